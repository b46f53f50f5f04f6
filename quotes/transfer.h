// Inside the quote module only: the lock that keeps two programs' downloads
// apart, the transfer loop that keeps the window alive while it runs, and
// what the chart takes of the quote download.
// Both wait with the application asleep, pumping the view every
// PUMP_INTERVAL_MS, and give up at once on the break signal.
#pragma once

#include <exec/types.h>

#include <curl/curl.h>

#include <cstdio>
#include <string>

#define PUMP_INTERVAL_MS 50

// The lock file held from before the quote file is opened until its answer
// is shown; null when it could not be had within `maxMs` (*error ETIMEDOUT),
// when the user cancelled the wait (ECANCELED), or when the lock file cannot
// be opened (the system's errno).
FILE *TakeQuoteLock(long maxMs, int *error);
void ReleaseQuoteLock(FILE *lock);

// Runs the prepared transfer to its end, showing its progress on the console
// line; CURLE_ABORTED_BY_CALLBACK when the user cancelled it,
// CURLE_OPERATION_TIMEDOUT when no byte came for `stallMs` milliseconds.
CURLcode RunTransfer(CURL *handle, const char *host, long stallMs);

// A GET of PATH?s=SYMBOL followed by `rest` into `body` (at most `maxBytes`),
// by the quote download's host, options, limits, transfer loop and outcomes,
// never into the quote file: 0 after a 200 that is not a web page, -1 when
// no transfer could be made or it failed, else the HTTP status; `reason`
// gets the status line's words for a failure. The caller puts the
// application to sleep.
LONG FetchIntoMemory(const char *path, const char *symbol, const char *rest, std::string &body, long long maxBytes,
                     char *reason, size_t reasonSize);

// The quote download put the answer to `symbols` on show (chart.cpp keeps it,
// so a row without a Symbol cell is known by its place in the request).
void NoteQuoteAnswer(const char *symbols);
