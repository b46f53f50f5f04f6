// Quote download: FetchQuotes reads the symbol and tag fields, sends one GET
// to the quote service, keeps the answer's body in the quote file and shows a
// 200 answer through ShowTable. Start at FetchQuotes at the bottom; above it,
// QuoteHost and QuoteTimeout read the two settings, ComposeRequest builds the
// URL and WriteBody stores the body. Standard output is never touched: the
// body has a stream of its own, and the one message goes to the console.
#include "quotes.h"

#include <ixemul/stdio.h>
#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <state/state.h>
#include <table/table.h>

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const char QuoteFilePath[] = "ram:stockquote.csv";

#define DEFAULT_QUOTE_HOST "127.0.0.1:8642" // the local quote service, tickerlens-quoteserver
#define DEFAULT_CONNECT_TIMEOUT 10L // seconds until the connection must stand
#define DEFAULT_STALL_TIMEOUT 30L   // seconds without a byte before the transfer is given up
#define MAX_TIMEOUT 86400L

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

// Seconds for both limits when TICKERLENS_QUOTE_TIMEOUT holds a whole number
// from 1 to a day; otherwise 0, and the defaults apply.
static long QuoteTimeout(void)
{
    const char *text = getenv("TICKERLENS_QUOTE_TIMEOUT");
    if (text == nullptr || text[0] == '\0')
        return 0;
    char *end = nullptr;
    long seconds = strtol(text, &end, 10);
    if (*end != '\0' || seconds < 1 || seconds > MAX_TIMEOUT)
        return 0;
    return seconds;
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

// A short count tells libcurl the body could not be stored; it then ends the
// transfer with CURLE_WRITE_ERROR.
static size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    FILE *file = static_cast<FILE *>(user);
    return fwrite(data, 1, size * count, file);
}

static const char *FieldText(struct Object *field)
{
    IPTR text = 0;
    if (field == nullptr || !GetAttr(MUIA_String_Contents, field, &text) || text == 0)
        return "";
    return reinterpret_cast<const char *>(text);
}

static bool SetOptions(CURL *handle, FILE *quoteFile)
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
    ok = ok && curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_WRITEDATA, quoteFile) == CURLE_OK;
    return ok;
}

// Every path releases the handle and closes the quote file it opened; the
// list and the window title change only through ShowTable after a 200.
LONG FetchQuotes(void)
{
    const char *symbols = FieldText(SymbolField);
    const char *tags = FieldText(TagField);

    const char *host = QuoteHost();
    if (host == nullptr) {
        ReportFailure();
        return -1;
    }
    CURL *handle = curl_easy_init();
    if (handle == nullptr) {
        ReportFailure();
        return -1;
    }
    if (!ComposeRequest(handle, host, symbols, tags)) {
        curl_easy_cleanup(handle);
        ReportFailure();
        return -1;
    }
    FILE *quoteFile = ixemul_fopen(QuoteFilePath, "w");
    if (quoteFile == nullptr) {
        curl_easy_cleanup(handle);
        ReportFailure();
        return -1;
    }
    CURLcode result = CURLE_FAILED_INIT;
    if (SetOptions(handle, quoteFile))
        result = curl_easy_perform(handle);
    long status = 0;
    if (result == CURLE_OK)
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(handle);
    // A file that could not be flushed does not hold the answer.
    bool stored = fclose(quoteFile) == 0;

    if (result != CURLE_OK || !stored || status <= 0) {
        ReportFailure();
        return -1;
    }
    if (status != 200) {
        ReportFailure();
        return (LONG)status;
    }
    ShowTable(QuoteFilePath);
    return 0;
}
