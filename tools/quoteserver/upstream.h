// Transfers from the live chart endpoint: one GET per target, run by one
// thread over libcurl's multi interface with at most MaxTransfers at once
// across all requests. A transfer ends as a Transfer record, handed to the
// caller's callback; one that nobody waits for any more is cancelled, queued
// or running, and frees its place at once.
#pragma once

#include "chart_bars.h"

#include <functional>
#include <string>

namespace quoteserver {

const int MaxTransfers = 8;
const long MaxUpstreamBytes = 1024 * 1024; // a longer answer is a failure

struct UpstreamConfig {
    std::string base;      // "https://query1.finance.yahoo.com", no trailing "/"
    std::string userAgent;
    int timeoutMs = 10000; // the whole transfer; connecting: at most 5 s of it
};

// How a transfer ended, judged from libcurl's result code alone.
enum class TransferEnd {
    Answered,    // a whole HTTP answer: see status and body
    Unreachable, // no connection made: refused, no route, host not found, TLS refused
    TimedOut,    // not done within its limit, whatever it was doing
    Broken,      // connected, then reset, cut short or otherwise failed
    TooLarge,    // over MaxUpstreamBytes
    Cancelled,   // nobody waited for it any more
    Stopping,    // the service is ending, or the transfer could not start
};

struct Transfer {
    TransferEnd end = TransferEnd::Stopping;
    long status = 0;    // with Answered
    std::string body;   // with Answered
    std::string detail; // libcurl's own words for a failure
};

typedef unsigned long long TransferId;
typedef std::function<void(const Transfer &transfer)> TransferDone;

// false: libcurl could not be set up (the message has been printed).
bool StartUpstream(const UpstreamConfig &config);
// Ends the transfers under way; their callbacks and those of all later
// fetches get Stopping at once.
void StopUpstream();

// Queues a GET of the base with `target` appended; `done` runs exactly once,
// on the transfer thread, or on the caller's when the service is stopping.
TransferId FetchTarget(const std::string &target, TransferDone done);
// A queued transfer is dropped and a running one stopped: its `done` gets
// Cancelled. Nothing happens to a transfer that has already ended. Never
// call it while holding a lock that a `done` takes.
void CancelTransfer(TransferId id);

// The path and query asked for `symbol`: "/v8/finance/chart/CSCO.F?interval=1d&range=1d",
// or with a range "...?interval=15m&range=5d".
std::string ChartTarget(const std::string &symbol, const ChartRange *range = nullptr);

} // namespace quoteserver
