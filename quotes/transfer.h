// Inside the quote module only: the lock that keeps two programs' downloads
// apart, and the transfer loop that keeps the window alive while it runs.
// Both wait with the application asleep, pumping the view every
// PUMP_INTERVAL_MS, and give up at once on the break signal.
#pragma once

#include <curl/curl.h>

#include <cstdio>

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
