// Quote download: FetchQuotes reads the symbol and tag fields, sends one GET
// to the quote service, keeps the answer's body in the quote file and shows a
// 200 answer that is not a web page through ShowTable. Start at FetchQuotes
// at the bottom; above it, QuoteHost and SettingNumber read the settings,
// ComposeRequest builds the URL, WriteBody stores the body within its cap and
// JudgeTransfer says how the transfer ended (LastDownload). The application sleeps
// through it all; transfer.cpp keeps the window alive meanwhile. Standard
// output is never touched: the body has a stream of its own, and the one
// message goes to standard output and the console line.
#include "quotes.h"
#include "transfer.h"

#include <ixemul/stdio.h>
#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <proto/exec.h>
#include <state/state.h>
#include <table/table.h>

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

const char QuoteFilePath[] = "ram:stockquote.csv";

#define DEFAULT_QUOTE_HOST "127.0.0.1:8642" // the local quote service, tickerlens-quoteserver
#define DEFAULT_CONNECT_TIMEOUT 10L // seconds until the connection must stand
#define DEFAULT_STALL_TIMEOUT 30L   // seconds without a byte before the transfer is given up
#define DEFAULT_TOTAL_TIMEOUT 120L  // seconds for the whole transfer, and for waiting on another one
#define MAX_TIMEOUT 86400L
#define DEFAULT_MAX_BYTES (256LL * 1024 * 1024) // the largest answer kept
#define MAX_MAX_BYTES (1LL << 40)

#define OPENING_SIZE 16 // enough for "<!DOCTYPE html"

// The quote file being written, how much of its cap is used, and the
// body's first bytes after any blanks, for telling a web page.
static struct BodyRecord {
    FILE *file;
    long long stored;
    long long limit;
    char opening[OPENING_SIZE];
    size_t openingLength;
} Body;

// How the last download ended, before it is folded into FetchQuotes' result.
enum DownloadEnd {
    DOWNLOAD_SHOWN,         // a 200 answer, shown as a table
    DOWNLOAD_BAD_HOST,      // the host setting is not a host and port
    DOWNLOAD_NOT_STARTED,   // no handle, no lock or no quote file
    DOWNLOAD_FAILED,        // the transfer ended with transfer.result
    DOWNLOAD_NOT_STORED,    // the quote file could not be written out
    DOWNLOAD_STATUS,        // the service answered transfer.status
    DOWNLOAD_WEB_PAGE,      // a 200 answer that is a web page, not a table
};

static struct TransferRecord {
    enum DownloadEnd end;
    CURLcode result;
    long status;
} LastDownload;

// Rebuilt from the start at every call; it grows with the fields.
static std::string RequestText;

static void ReportFailure(void)
{
    ixemul_printf("Error connecting...\n");
    fflush(stdout);
}

static bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// ":N" with N from 1 to 65535, or nothing at all.
static bool IsPortSuffix(const char *text)
{
    if (*text == '\0')
        return true;
    if (*text != ':' || text[1] == '\0' || strlen(text + 1) > 5)
        return false;
    long port = 0;
    for (const char *c = text + 1; *c != '\0'; c++) {
        if (*c < '0' || *c > '9')
            return false;
        port = port * 10 + (*c - '0');
    }
    return port >= 1 && port <= 65535;
}

// The setting goes into the URL as it stands, so only a host name, an IPv4
// address or a bracketed IPv6 address with an optional port gets through:
// anything else could add a path, user information or a query of its own.
static const char *QuoteHost(void)
{
    const char *host = getenv("TICKERLENS_QUOTE_HOST");
    if (host == nullptr || host[0] == '\0')
        return DEFAULT_QUOTE_HOST;
    const char *rest = host;
    if (*rest == '[') {
        rest++;
        const char *start = rest;
        while ((*rest >= '0' && *rest <= '9') || (*rest >= 'a' && *rest <= 'f') || (*rest >= 'A' && *rest <= 'F') ||
               *rest == ':' || *rest == '.')
            rest++;
        if (rest == start || *rest != ']')
            return nullptr;
        rest++;
    } else {
        while (IsHostChar(*rest))
            rest++;
        if (rest == host || host[0] == '-' || host[0] == '.')
            return nullptr;
    }
    return IsPortSuffix(rest) ? host : nullptr;
}

// A whole number from 1 to `most` in the environment variable, or 0 when it
// is unset or holds anything else (and the default applies).
static long long SettingNumber(const char *variable, long long most)
{
    const char *text = getenv(variable);
    if (text == nullptr || text[0] < '0' || text[0] > '9')
        return 0;
    char *end = nullptr;
    errno = 0;
    long long value = strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > most)
        return 0;
    return value;
}

// Seconds for both the connect and the stall limit.
static long QuoteTimeout(void)
{
    return (long)SettingNumber("TICKERLENS_QUOTE_TIMEOUT", MAX_TIMEOUT);
}

static long TotalTimeout(void)
{
    long seconds = (long)SettingNumber("TICKERLENS_QUOTE_MAX_SECONDS", MAX_TIMEOUT);
    return seconds ? seconds : DEFAULT_TOTAL_TIMEOUT;
}

static long long MaxBytes(void)
{
    long long bytes = SettingNumber("TICKERLENS_QUOTE_MAX_BYTES", MAX_MAX_BYTES);
    return bytes ? bytes : DEFAULT_MAX_BYTES;
}

// Percent-encodes every piece between the plus signs; the plus signs stay,
// since the service reads them as the separator of symbols.
static bool AppendEscaped(CURL *handle, const char *text)
{
    const char *piece = text;
    for (;;) {
        const char *plus = strchr(piece, '+');
        size_t length = plus != nullptr ? (size_t)(plus - piece) : strlen(piece);
        if (length > 0) { // curl_easy_escape takes a length of 0 as "up to the NUL"
            char *escaped = curl_easy_escape(handle, piece, (int)length);
            if (escaped == nullptr)
                return false;
            RequestText += escaped;
            curl_free(escaped);
        }
        if (plus == nullptr)
            return true;
        RequestText += '+';
        piece = plus + 1;
    }
}

static bool ComposeRequest(CURL *handle, const char *host, const char *symbols, const char *tags)
{
    RequestText.clear();
    RequestText += "http://";
    RequestText += host;
    RequestText += "/d/quotes.csv?s=";
    if (!AppendEscaped(handle, symbols))
        return false;
    RequestText += "&f=";
    return AppendEscaped(handle, tags);
}

// Keeps the body's first bytes after blanks (and after a byte order mark
// at its very start).
static void NoteOpening(const char *data, size_t length)
{
    static const char byteOrderMark[] = "\xEF\xBB\xBF";
    for (size_t i = 0; i < length && Body.openingLength < OPENING_SIZE; i++) {
        long long at = Body.stored + (long long)i;
        char c = data[i];
        bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || (at < 3 && c == byteOrderMark[at]);
        if (Body.openingLength > 0 || !blank)
            Body.opening[Body.openingLength++] = c;
    }
}

// A short count tells libcurl the body could not be stored; it then ends the
// transfer with CURLE_WRITE_ERROR. The cap counts the bytes as stored, after
// any content encoding is undone, so a small packed answer cannot fill RAM:.
static size_t WriteBody(char *data, size_t size, size_t count, void *)
{
    size_t length = size * count;
    if ((long long)length > Body.limit - Body.stored)
        return 0;
    NoteOpening(data, length);
    size_t written = fwrite(data, 1, length, Body.file);
    Body.stored += (long long)written;
    return written;
}

// `type` ("text/html"), in any case and with or without parameters.
static bool IsContentType(const char *contentType, const char *type)
{
    while (*contentType == ' ' || *contentType == '\t')
        contentType++;
    const size_t length = strlen(type);
    if (strncasecmp(contentType, type, length) != 0)
        return false;
    char next = contentType[length];
    return next == '\0' || next == ';' || next == ' ' || next == '\t';
}

// A captive portal, a proxy's error page or a login wall, not an answer of
// the quote service: said by its type, or seen in its first bytes whatever
// its type says (such pages come as text/plain or with no type at all).
static bool IsWebPage(const char *contentType)
{
    static const char *const openings[] = {"<!DOCTYPE html", "<html", "<head", "<body"};
    if (contentType != nullptr &&
        (IsContentType(contentType, "text/html") || IsContentType(contentType, "application/xhtml+xml")))
        return true;
    for (const char *opening : openings) {
        size_t length = strlen(opening);
        if (Body.openingLength >= length && strncasecmp(Body.opening, opening, length) == 0)
            return true;
    }
    return false;
}

static const char *FieldText(struct Object *field)
{
    IPTR text = 0;
    if (field == nullptr || !GetAttr(MUIA_String_Contents, field, &text) || text == 0)
        return "";
    return reinterpret_cast<const char *>(text);
}

static bool SetOptions(CURL *handle)
{
    long timeout = QuoteTimeout();
    bool ok = curl_easy_setopt(handle, CURLOPT_URL, RequestText.c_str()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
    CURLcode protocols = curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http");
#else
    CURLcode protocols = CURLE_UNKNOWN_OPTION;
#endif
    if (protocols == CURLE_UNKNOWN_OPTION) { // a libcurl older than 7.85 at run time
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        protocols = curl_easy_setopt(handle, CURLOPT_PROTOCOLS, (long)CURLPROTO_HTTP);
#pragma GCC diagnostic pop
    }
    ok = ok && protocols == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeout ? timeout : DEFAULT_CONNECT_TIMEOUT) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, timeout ? timeout : DEFAULT_STALL_TIMEOUT) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_TIMEOUT, TotalTimeout()) == CURLE_OK;
    // An answer that says at the start it is too large is refused before its body.
    ok = ok && curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)Body.limit) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK; // every encoding libcurl can undo
    ok = ok && curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody) == CURLE_OK;
    return ok;
}

static void Ended(enum DownloadEnd end, CURLcode result = CURLE_OK, long status = 0)
{
    LastDownload = {end, result, status};
}

// How a transfer that ran came out, read from the handle before it goes.
static void JudgeTransfer(CURL *handle, CURLcode result, bool stored)
{
    long status = 0;
    char *contentType = nullptr;
    if (result != CURLE_OK)
        return Ended(DOWNLOAD_FAILED, result);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
    if (!stored) // a file that could not be flushed does not hold the answer
        Ended(DOWNLOAD_NOT_STORED, result, status);
    else if (status != 200)
        Ended(DOWNLOAD_STATUS, result, status);
    else if (IsWebPage(contentType))
        Ended(DOWNLOAD_WEB_PAGE, result, status);
    else
        Ended(DOWNLOAD_SHOWN, result, status);
}

// Every path releases the handle and closes the files it opened, and sets
// LastDownload; the list and the window title change only through ShowTable
// after a 200 that is not a web page. The lock is held until ShowTable has
// read the quote file, so another program's download cannot rewrite it in
// between.
static void Download(const char *symbols, const char *tags)
{
    const char *host = QuoteHost();
    if (host == nullptr)
        return Ended(DOWNLOAD_BAD_HOST);
    CURL *handle = curl_easy_init();
    if (handle == nullptr)
        return Ended(DOWNLOAD_NOT_STARTED);
    FILE *lock = nullptr;
    FILE *quoteFile = nullptr;
    if (!ComposeRequest(handle, host, symbols, tags) || (lock = TakeQuoteLock(TotalTimeout())) == nullptr ||
        (quoteFile = ixemul_fopen(QuoteFilePath, "we")) == nullptr) {
        curl_easy_cleanup(handle);
        ReleaseQuoteLock(lock);
        return Ended(DOWNLOAD_NOT_STARTED);
    }
    Body = {quoteFile, 0, MaxBytes(), {}, 0};
    CURLcode result = CURLE_FAILED_INIT;
    if (SetOptions(handle))
        result = RunTransfer(handle, host);
    bool stored = fclose(quoteFile) == 0;
    JudgeTransfer(handle, result, stored);
    curl_easy_cleanup(handle);
    Body = {nullptr, 0, 0, {}, 0};
    if (LastDownload.end == DOWNLOAD_SHOWN) {
        SetAttrs(App, MUIA_Application_Console, ""); // the progress is done with
        ShowTable(QuoteFilePath);
    }
    ReleaseQuoteLock(lock);
}

// The application sleeps from the first step to the last, failures included:
// the pointer shows busy and only a cancel gets through.
LONG FetchQuotes(void)
{
    const char *symbols = FieldText(SymbolField);
    const char *tags = FieldText(TagField);
    SetAttrs(App, MUIA_Application_Sleep, TRUE);
    SetSignal(0, SIGBREAKF_CTRL_C); // a break from before is not meant for this transfer
    Download(symbols, tags);
    LONG outcome = LastDownload.end == DOWNLOAD_SHOWN ? 0
                   : LastDownload.end == DOWNLOAD_STATUS && LastDownload.status > 0 ? (LONG)LastDownload.status
                                                                                    : -1;
    if (outcome != 0)
        ReportFailure();
    SetAttrs(App, MUIA_Application_Sleep, FALSE);
    return outcome;
}
