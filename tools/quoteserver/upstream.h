// Transfers from the live chart endpoint: one GET per symbol, run by one
// thread over libcurl's multi interface with at most MaxTransfers at once
// across all requests. Each transfer's answer becomes a ChartQuote, handed
// to the caller's callback on that thread; a failure is logged there once.
#pragma once

#include "chart_bars.h"
#include "chart_quote.h"

#include <functional>
#include <string>

namespace quoteserver {

const int MaxTransfers = 8;
const long MaxUpstreamBytes = 1024 * 1024; // a longer answer is a failure

struct UpstreamConfig {
    std::string base;      // "https://query1.finance.yahoo.com", no trailing "/"
    std::string userAgent;
    int timeoutSeconds = 10; // the whole transfer; connecting: at most 5 of them
};

// false: libcurl could not be set up (the message has been printed).
bool StartUpstream(const UpstreamConfig &config);
// Ends the transfers under way; their callbacks and those of all later
// fetches get a failure at once.
void StopUpstream();

typedef std::function<void(const ChartQuote &quote)> QuoteDone;
// Queues one transfer for `symbol`; `done` runs exactly once. Without a
// range it asks for the day's quote, with one for that range's bars too.
void FetchSymbol(const std::string &symbol, const ChartRange *range, QuoteDone done);

// The path and query asked for `symbol`: "/v8/finance/chart/CSCO.F?interval=1d&range=1d",
// or with a range "...?interval=15m&range=5d".
std::string ChartTarget(const std::string &symbol, const ChartRange *range = nullptr);

} // namespace quoteserver
