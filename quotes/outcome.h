// Inside the quote module: how one download ended and the words the status
// line gives it. A download fills a DownloadOutcome as it goes (the limits in
// force, the first bytes of the body, what failed); ClassifyTransfer reads
// libcurl's side of it once the transfer has ended, and DescribeOutcome turns
// the whole into the reason that follows "Error connecting... ". Any download
// over the quote service's path (the quote, a chart) reports through these.
#pragma once

#include <curl/curl.h>

#include <cstddef>

enum DownloadReason {
    REASON_NONE,           // the answer is good
    REASON_BAD_HOST,       // the host setting is not a host, host:port or unix:PATH
    REASON_NO_HANDLE,      // no transfer could be set up
    REASON_REFUSED,        // no connection: refused, no route, ... (error)
    REASON_NOT_OURS,       // at a place chosen by default another user listens: nothing was sent
    REASON_HOST_NOT_FOUND, // the host name does not resolve
    REASON_NO_ANSWER,      // no connection within the connect limit
    REASON_STALLED,        // connected, then nothing for the stall limit
    REASON_TOO_SLOW,       // the whole download passed its limit
    REASON_TOO_LARGE,      // the answer passed the size limit
    REASON_WEB_PAGE,       // a 200 answer that is a web page, by its type or its first bytes
    REASON_CANCELLED,      // Escape or a close gadget
    REASON_LOCK_TIMEOUT,   // another program's download held the quote file too long
    REASON_FILE,           // the quote file could not be opened, written or closed (error)
    REASON_STATUS,         // an HTTP status other than 200 (status, the body's first line)
    REASON_CLOSED,         // the connection ended before any answer
    REASON_BROKE_OFF,      // the connection ended inside the answer
    REASON_NOT_HTTP,       // what came back is not an HTTP answer
    REASON_UNPACKING,      // a packed body that does not unpack
    REASON_OTHER,          // any other libcurl failure (result)
};

// What is kept of the body, for the first line of a short error answer.
#define BODY_PEEK_SIZE 1024
#define OPENING_SIZE 16 // enough for "<!DOCTYPE html"
// A host name of 253 characters, ":65535" and the NUL, with room.
#define OUTCOME_HOST_SIZE 280

struct DownloadOutcome {
    enum DownloadReason reason;
    char host[OUTCOME_HOST_SIZE]; // host:port as asked, the port made explicit
    long connectMs, stallMs, totalMs; // the limits in force
    long long maxBytes;
    int error;       // errno of REASON_FILE and REASON_REFUSED (0: not known)
    CURLcode result; // of the transfer
    long status;     // the HTTP status, 0 before one arrived
    bool textBody;   // the answer says it is text other than HTML
    char peek[BODY_PEEK_SIZE]; // the body's first bytes
    size_t peekLength;
    char opening[OPENING_SIZE]; // its first bytes after blanks, for telling a web page
    size_t openingLength;
    long long stored; // body bytes kept in all
    double startedMs; // when the transfer began, on the monotonic clock
};

// A fresh outcome for a download from `host` (the setting's text).
void StartOutcome(struct DownloadOutcome *outcome, const char *host, long connectMs, long stallMs, long totalMs,
                  long long maxBytes);
// Just before the transfer begins: the time limits are told apart by it.
void StartTransferClock(struct DownloadOutcome *outcome);
// Keeps the body's first bytes as they arrive, and counts them.
void PeekBody(struct DownloadOutcome *outcome, const char *data, size_t length);
// Sets reason from a finished transfer (result, its status, its content
// type); a reason set already (a cap, a write error) stays.
void ClassifyTransfer(CURL *handle, CURLcode result, struct DownloadOutcome *outcome);
// The reason in the status line's words, e.g. "no quote service at
// 127.0.0.1:8642 (connection refused)"; empty for REASON_NONE.
void DescribeOutcome(const struct DownloadOutcome *outcome, char *line, size_t size);
