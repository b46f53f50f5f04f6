// How a download ended, in the status line's words. ClassifyTransfer maps
// libcurl's result, the HTTP status and the content type to one reason;
// DescribeOutcome fills that reason's words from the Words table, each with
// up to two values (the host asked, a limit in force, the system's words for
// an error, the status and the first line of a short text answer).
#include "outcome.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

// The first line of an error answer, at most this many characters.
#define BODY_LINE_CHARACTERS 120
#define VALUE_SIZE 512

void StartOutcome(struct DownloadOutcome *outcome, const char *host, long connectMs, long stallMs, long totalMs,
                  long long maxBytes)
{
    *outcome = {};
    outcome->connectMs = connectMs;
    outcome->stallMs = stallMs;
    outcome->totalMs = totalMs;
    outcome->maxBytes = maxBytes;
    if (host == nullptr)
        return;
    // A port of its own follows the last ":" outside brackets; else HTTP's.
    const char *bracket = strrchr(host, ']');
    const char *colon = strrchr(bracket != nullptr ? bracket : host, ':');
    snprintf(outcome->host, sizeof outcome->host, "%s%s", host, colon != nullptr ? "" : ":80");
}

// The opening skips blanks, and a byte order mark at the very start.
void PeekBody(struct DownloadOutcome *outcome, const char *data, size_t length)
{
    static const char byteOrderMark[] = "\xEF\xBB\xBF";
    size_t room = sizeof outcome->peek - outcome->peekLength;
    size_t taken = length < room ? length : room;
    memcpy(outcome->peek + outcome->peekLength, data, taken);
    outcome->peekLength += taken;
    for (size_t i = 0; i < length && outcome->openingLength < OPENING_SIZE; i++) {
        long long at = outcome->stored + (long long)i;
        char c = data[i];
        bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || (at < 3 && c == byteOrderMark[at]);
        if (outcome->openingLength > 0 || !blank)
            outcome->opening[outcome->openingLength++] = c;
    }
    outcome->stored += (long long)length;
}

// The media type alone, without parameters or surrounding blanks.
static bool TypeIs(const char *contentType, const char *type)
{
    while (*contentType == ' ' || *contentType == '\t')
        contentType++;
    size_t length = strlen(type);
    if (strncasecmp(contentType, type, length) != 0)
        return false;
    char next = contentType[length];
    return next == '\0' || next == ';' || next == ' ' || next == '\t';
}

// A captive portal, a proxy's error page or a login wall, not an answer of
// the quote service: said by its type, or seen in its first bytes whatever
// its type says (such pages come as text/plain or with no type at all).
// An XHTML page may open with its XML declaration, any page with a comment.
static bool IsWebPage(const char *contentType, const struct DownloadOutcome *outcome)
{
    static const char *const openings[] = {"<!DOCTYPE html", "<html", "<head", "<body", "<?xml", "<!--"};
    if (contentType != nullptr && (TypeIs(contentType, "text/html") || TypeIs(contentType, "application/xhtml+xml")))
        return true;
    for (const char *opening : openings) {
        size_t length = strlen(opening);
        if (outcome->openingLength >= length && strncasecmp(outcome->opening, opening, length) == 0)
            return true;
    }
    return false;
}

// Text worth quoting on the status line: text of any kind but a web page.
static bool IsPlainText(const char *contentType, const struct DownloadOutcome *outcome)
{
    if (contentType == nullptr)
        return false;
    while (*contentType == ' ' || *contentType == '\t')
        contentType++;
    return strncasecmp(contentType, "text/", 5) == 0 && !IsWebPage(contentType, outcome);
}

static double NowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

void StartTransferClock(struct DownloadOutcome *outcome)
{
    outcome->startedMs = NowMs();
}

// A transfer that timed out: before the connection stood, after the whole
// limit, or else because nothing came for the stall limit. A handle serves
// one download, so a connect time of 0 means no connection was made. The
// stall limit can only end a transfer that has run at least that long, so
// one not shorter than the whole limit never ends one first. libcurl keeps
// its own clock, which may read a little short of ours: hence the margin.
static enum DownloadReason TimedOut(CURL *handle, const struct DownloadOutcome *outcome)
{
    const double marginMs = 50;
    curl_off_t connected = 0;
    curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
    if (connected == 0)
        return REASON_NO_ANSWER;
    if (outcome->stallMs >= outcome->totalMs || NowMs() - outcome->startedMs + marginMs >= (double)outcome->totalMs)
        return REASON_TOO_SLOW;
    return REASON_STALLED;
}

static enum DownloadReason Failed(CURL *handle, CURLcode result, struct DownloadOutcome *outcome)
{
    switch (result) {
    case CURLE_COULDNT_CONNECT: {
        long error = 0;
        curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &error);
        outcome->error = (int)error;
        return REASON_REFUSED;
    }
    case CURLE_COULDNT_RESOLVE_HOST: return REASON_HOST_NOT_FOUND;
    case CURLE_OPERATION_TIMEDOUT: return TimedOut(handle, outcome);
    case CURLE_FILESIZE_EXCEEDED: return REASON_TOO_LARGE;
    case CURLE_WRITE_ERROR: return REASON_FILE; // the body's writer says why, when it knows
    case CURLE_ABORTED_BY_CALLBACK: return REASON_CANCELLED;
    case CURLE_GOT_NOTHING: return REASON_CLOSED;
    case CURLE_PARTIAL_FILE: return REASON_BROKE_OFF;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return outcome->status == 0 ? REASON_CLOSED : REASON_BROKE_OFF;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: return REASON_NOT_HTTP; // HTTP/0.9 is refused so
    case CURLE_BAD_CONTENT_ENCODING: return REASON_UNPACKING;
    default: return REASON_OTHER;
    }
}

void ClassifyTransfer(CURL *handle, CURLcode result, struct DownloadOutcome *outcome)
{
    char *contentType = nullptr;
    outcome->result = result;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome->status);
    curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
    outcome->textBody = IsPlainText(contentType, outcome);
    if (outcome->reason != REASON_NONE)
        return;
    if (result != CURLE_OK)
        outcome->reason = Failed(handle, result, outcome);
    else if (outcome->status <= 0)
        outcome->reason = REASON_NOT_HTTP;
    else if (outcome->status != 200)
        outcome->reason = REASON_STATUS;
    else if (IsWebPage(contentType, outcome))
        outcome->reason = REASON_WEB_PAGE;
}

// ---- the words

enum ValueKind {
    VALUE_NONE,
    VALUE_HOST,          // host:port asked
    VALUE_CONNECT_ERROR, // why the connection was not made
    VALUE_CONNECT_LIMIT, // seconds
    VALUE_STALL_LIMIT,
    VALUE_TOTAL_LIMIT,
    VALUE_SIZE_LIMIT,    // "256 MiB"
    VALUE_FILE_ERROR,    // the system's words
    VALUE_STATUS,
    VALUE_BODY_LINE,     // ": " and the first line of a short text answer, or nothing
    VALUE_STORED,        // bytes kept
    VALUE_RESULT,        // libcurl's code
};

struct ReasonWords {
    enum DownloadReason reason;
    const char *words; // up to two %s
    enum ValueKind first, second;
};

static const struct ReasonWords Words[] = {
    {REASON_BAD_HOST, "TICKERLENS_QUOTE_HOST is not a host, host:port or unix:PATH", VALUE_NONE, VALUE_NONE},
    {REASON_NO_HANDLE, "the transfer could not be set up (libcurl missing, or out of memory)", VALUE_NONE,
     VALUE_NONE},
    {REASON_REFUSED, "no quote service at %s (%s)", VALUE_HOST, VALUE_CONNECT_ERROR},
    {REASON_NOT_OURS, "the quote service at %s is another user's, not yours", VALUE_HOST, VALUE_NONE},
    {REASON_HOST_NOT_FOUND, "no quote service at %s (host not found)", VALUE_HOST, VALUE_NONE},
    {REASON_NO_ANSWER, "no quote service at %s (no answer in %s s)", VALUE_HOST, VALUE_CONNECT_LIMIT},
    {REASON_STALLED, "the quote service sent nothing for %s s", VALUE_STALL_LIMIT, VALUE_NONE},
    {REASON_TOO_SLOW, "the download took longer than %s s", VALUE_TOTAL_LIMIT, VALUE_NONE},
    {REASON_TOO_LARGE, "the answer is larger than %s", VALUE_SIZE_LIMIT, VALUE_NONE},
    {REASON_WEB_PAGE, "the answer is a web page, not quotes", VALUE_NONE, VALUE_NONE},
    {REASON_CANCELLED, "cancelled", VALUE_NONE, VALUE_NONE},
    {REASON_LOCK_TIMEOUT, "another download did not end within %s s", VALUE_TOTAL_LIMIT, VALUE_NONE},
    {REASON_FILE, "the quote file could not be written (%s)", VALUE_FILE_ERROR, VALUE_NONE},
    {REASON_STATUS, "the quote service answered %s%s", VALUE_STATUS, VALUE_BODY_LINE},
    {REASON_CLOSED, "the quote service closed the connection without an answer", VALUE_NONE, VALUE_NONE},
    {REASON_BROKE_OFF, "the answer broke off after %s bytes", VALUE_STORED, VALUE_NONE},
    {REASON_NOT_HTTP, "the answer is not HTTP", VALUE_NONE, VALUE_NONE},
    {REASON_UNPACKING, "the packed answer could not be unpacked", VALUE_NONE, VALUE_NONE},
    {REASON_OTHER, "the transfer failed (libcurl error %s)", VALUE_RESULT, VALUE_NONE},
};

// Whole seconds as such, a limit set in milliseconds with its decimals.
static void Seconds(long ms, char *text, size_t size)
{
    snprintf(text, size, "%g", (double)ms / 1000.0);
}

static void SizeText(long long bytes, char *text, size_t size)
{
    const long long kib = 1024, mib = 1024 * 1024;
    if (bytes >= mib && bytes % mib == 0)
        snprintf(text, size, "%lld MiB", bytes / mib);
    else if (bytes >= mib)
        snprintf(text, size, "%.1f MiB", (double)bytes / (double)mib);
    else if (bytes >= kib && bytes % kib == 0)
        snprintf(text, size, "%lld KiB", bytes / kib);
    else
        snprintf(text, size, "%lld bytes", bytes);
}

// Why a connection was not made, as a clause: "connection refused", "no route to host".
static void ConnectWords(int error, char *text, size_t size)
{
    snprintf(text, size, "%s", error == ECONNREFUSED ? "connection refused" : strerror(error));
    if (text[0] >= 'A' && text[0] <= 'Z' && (text[1] < 'A' || text[1] > 'Z'))
        text[0] = (char)(text[0] - 'A' + 'a');
}

static bool LooksLikeMarkup(const char *text, size_t length)
{
    size_t at = 0;
    while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        at++;
    return at < length && text[at] == '<';
}

// ": " and the first line of a whole short text answer, its control
// characters dropped and its blanks at either end trimmed, cut at
// BODY_LINE_CHARACTERS characters (a UTF-8 sequence counts once and is never
// split); nothing when there is no such line.
static void BodyLine(const struct DownloadOutcome *outcome, char *text, size_t size)
{
    text[0] = '\0';
    if (!outcome->textBody || outcome->stored > (long long)outcome->peekLength ||
        LooksLikeMarkup(outcome->peek, outcome->peekLength))
        return;
    char line[BODY_PEEK_SIZE + 1];
    size_t length = 0;
    for (size_t at = 0; at < outcome->peekLength && outcome->peek[at] != '\n'; at++) {
        unsigned char byte = (unsigned char)outcome->peek[at];
        if (byte >= 0x20 && byte != 0x7F)
            line[length++] = (char)byte;
    }
    size_t start = 0;
    while (start < length && line[start] == ' ')
        start++;
    size_t end = start, characters = 0;
    for (; end < length; end++) {
        bool starts = ((unsigned char)line[end] & 0xC0) != 0x80;
        if (starts && characters++ == BODY_LINE_CHARACTERS)
            break;
    }
    while (end > start && line[end - 1] == ' ')
        end--;
    line[end] = '\0';
    if (end > start)
        snprintf(text, size, ": %s", line + start);
}

static void Value(const struct DownloadOutcome *outcome, enum ValueKind kind, char *text, size_t size)
{
    text[0] = '\0';
    switch (kind) {
    case VALUE_NONE: break;
    case VALUE_HOST: snprintf(text, size, "%s", outcome->host); break;
    case VALUE_CONNECT_ERROR: ConnectWords(outcome->error != 0 ? outcome->error : ECONNREFUSED, text, size); break;
    case VALUE_CONNECT_LIMIT: // libcurl gives up connecting at whichever limit comes first
        Seconds(outcome->connectMs < outcome->totalMs ? outcome->connectMs : outcome->totalMs, text, size);
        break;
    case VALUE_STALL_LIMIT: Seconds(outcome->stallMs, text, size); break;
    case VALUE_TOTAL_LIMIT: Seconds(outcome->totalMs, text, size); break;
    case VALUE_SIZE_LIMIT: SizeText(outcome->maxBytes, text, size); break;
    case VALUE_FILE_ERROR:
        snprintf(text, size, "%s", outcome->error != 0 ? strerror(outcome->error) : "cause unknown");
        break;
    case VALUE_STATUS: snprintf(text, size, "%ld", outcome->status); break;
    case VALUE_BODY_LINE: BodyLine(outcome, text, size); break;
    case VALUE_STORED: snprintf(text, size, "%lld", outcome->stored); break;
    case VALUE_RESULT: snprintf(text, size, "%d", (int)outcome->result); break;
    }
}

void DescribeOutcome(const struct DownloadOutcome *outcome, char *line, size_t size)
{
    line[0] = '\0';
    for (const struct ReasonWords &words : Words) {
        if (words.reason != outcome->reason)
            continue;
        char first[VALUE_SIZE], second[VALUE_SIZE];
        Value(outcome, words.first, first, sizeof first);
        Value(outcome, words.second, second, sizeof second);
        snprintf(line, size, words.words, first, second);
        return;
    }
}
