// Live quotes for a request's symbols, through a short-lived cache: a
// symbol fetched in the last few seconds is answered from memory, and
// requests that want a symbol while its transfer is under way share that
// transfer. Symbols are looked up in upper case, as the source spells them.
#pragma once

#include "chart_bars.h"
#include "chart_quote.h"

#include <string>
#include <vector>

namespace quoteserver {

// How long a fetched quote is kept (0: not at all, but transfers under way
// are still shared), and how long a request waits for its transfers.
void SetCacheLimits(int keepSeconds, int waitSeconds);

// One quote per symbol, in the same order; waits for the transfers it needs,
// and a quote not there when the wait is up fails (its transfer goes on).
// With a range, each quote holds that range's bars, and is kept apart from
// the day's quote and from other ranges.
std::vector<ChartQuote> LiveQuotes(const std::vector<std::string> &symbols, const ChartRange *range = nullptr);

} // namespace quoteserver
