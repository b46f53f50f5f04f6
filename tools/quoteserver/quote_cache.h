// Live quotes for a request, through a short-lived cache: an answer fetched
// in the last few seconds is given from memory, requests that want the same
// target while its transfer is under way share that transfer, and a transfer
// that every request waiting for it has given up on is cancelled. Each ended
// transfer that failed is logged once, with its label.
#pragma once

#include "chart_bars.h"
#include "chart_quote.h"

#include <functional>
#include <string>
#include <vector>

namespace quoteserver {

// How long an answer is kept (0: not at all, but transfers under way are
// still shared), and how long a request waits for its transfers.
void SetCacheLimits(int keepSeconds, int waitMs);

// Asked now and then while a request waits: false once its client has gone.
typedef std::function<bool()> StillWanted;

// One thing to fetch: the upstream target, which is also its key in the
// cache (one target, one parse); the name its log line gives it; and how the
// body of a 200 answer becomes a quote.
struct FetchItem {
    std::string target;
    std::string label;
    std::function<ChartQuote(const std::string &body)> parse;
};

// One quote per item, in the same order. Waits for the transfers it needs
// until they end, the wait limit passes or `stillWanted` says no; a quote
// not there by then fails, and its transfer is cancelled unless another
// request still waits for it.
std::vector<ChartQuote> FetchShared(const std::vector<FetchItem> &items, const StillWanted &stillWanted);

// The chart quote of each symbol, looked up in upper case as the source
// spells it. With a range, each quote holds that range's bars, and is kept
// apart from the day's quote and from other ranges.
std::vector<ChartQuote> LiveQuotes(const std::vector<std::string> &symbols, const ChartRange *range,
                                   const StillWanted &stillWanted);

} // namespace quoteserver
