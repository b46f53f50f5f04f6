// Live quotes for a request's symbols, through a short-lived cache: a
// symbol fetched in the last few seconds is answered from memory, and
// requests that want a symbol while its transfer is under way share that
// transfer. Symbols are looked up in upper case, as the source spells them.
#pragma once

#include "chart_quote.h"

#include <string>
#include <vector>

namespace quoteserver {

// 0 seconds: nothing is kept, but transfers under way are still shared.
void SetCacheSeconds(int seconds);

// One quote per symbol, in the same order; waits for the transfers it needs.
std::vector<ChartQuote> LiveQuotes(const std::vector<std::string> &symbols);

} // namespace quoteserver
