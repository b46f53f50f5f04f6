// Quote download: FetchQuotes reads the symbol and tag fields, sends one GET
// to the quote service, keeps the answer's body in the quote file and shows a
// 200 answer that is not a web page through ShowTable. Start at FetchQuotes
// at the bottom; above it, SettingNumber reads the limits, ComposeRequest
// builds the URL and WriteBody stores the body within its cap;
// FetchIntoMemory takes the same road into memory, for a chart. Where a
// request goes, and whom it trusts there, is place.cpp's. The
// application sleeps through it all; transfer.cpp keeps the window alive
// meanwhile. Standard output is never touched: the body has a stream
// of its own. How the download ended is kept in Outcome (outcome.cpp): a
// failure prints its one message and the status line adds the reason; a
// quote shown says its rows and time there.
#include "outcome.h"
#include "place.h"
#include "quotes.h"
#include "transfer.h"

#include <ixemul/stdio.h>
#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <proto/exec.h>
#include <state/state.h>
#include <table/table.h>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

const char QuoteFilePath[] = "ram:stockquote.csv";

#define DEFAULT_CONNECT_TIMEOUT 10L // seconds until the connection must stand
#define DEFAULT_STALL_TIMEOUT 30L   // seconds without a byte before the transfer is given up
#define DEFAULT_TOTAL_TIMEOUT 120L  // seconds for the whole transfer, and for waiting on another one
#define MAX_TIMEOUT 86400L
#define DEFAULT_MAX_BYTES (256LL * 1024 * 1024) // the largest answer kept
#define MAX_MAX_BYTES (1LL << 40)

// Where the body goes (the quote file, or memory for a chart) and how much
// of its cap is used.
static struct BodyRecord {
    FILE *file;
    long long stored;
    long long limit;
    std::string *memory; // when set, the body goes here instead of the file
} Body;

// Rebuilt from the start at every call; it grows with the fields.
static std::string RequestText;
// The fields' texts as the last download read them.
static std::string RequestedSymbols, RequestedTags;

ULONG DownloadsEnded = 0;
LONG LastDownloadOutcome = 0;

// How the download under way ends; the status line says it.
static struct DownloadOutcome Outcome;

char QuoteStatus[QUOTE_STATUS_SIZE];
static time_t QuoteShownAt; // when the quote table on show was shown; 0: none

void ClockText(long long when, char text[CLOCK_TEXT_SIZE])
{
    time_t moment = (time_t)when;
    struct tm local;
    if (localtime_r(&moment, &local) == nullptr || strftime(text, CLOCK_TEXT_SIZE, "%H:%M:%S", &local) == 0)
        snprintf(text, CLOCK_TEXT_SIZE, "--:--:--");
}

// The title names the quote file only while its table is the one on show.
BOOL QuoteTableShown(void)
{
    char title[WINDOW_TITLE_SIZE];
    snprintf(title, sizeof title, "%s - %s", ProgramName, QuoteFilePath);
    return QuoteShownAt != 0 && strcmp(WindowTitle, title) == 0;
}

static void ShowStatus(void)
{
    SetAttrs(App, MUIA_Application_Console, QuoteStatus);
}

// Standard output gets the one message as it always has; the status line
// says why, and how old the table is that stays on show.
static void ReportFailure(void)
{
    ixemul_printf("Error connecting...\n");
    fflush(stdout);
    char reason[QUOTE_STATUS_SIZE];
    DescribeOutcome(&Outcome, reason, sizeof reason);
    int length = snprintf(QuoteStatus, sizeof QuoteStatus, "Error connecting... %s", reason);
    if (QuoteTableShown() && length > 0 && (size_t)length < sizeof QuoteStatus) {
        char clock[CLOCK_TEXT_SIZE];
        ClockText(QuoteShownAt, clock);
        snprintf(QuoteStatus + length, sizeof QuoteStatus - (size_t)length, "; table from %s", clock);
    }
    ShowStatus();
}

// After ShowTable: the rows listed and the time, unless the table could not
// be shown, whose own message then stays.
static void ReportShown(void)
{
    IPTR line = 0;
    GetAttr(MUIA_Application_Console, App, &line);
    if (LoadError != LOADERR_NONE) { // the table before stays on show
        snprintf(QuoteStatus, sizeof QuoteStatus, "The quote file could not be read: %s", LoadErrorTexts[LoadError]);
        ShowStatus();
        return;
    }
    if (line != 0 && reinterpret_cast<const char *>(line)[0] != '\0') {
        QuoteShownAt = 0;
        snprintf(QuoteStatus, sizeof QuoteStatus, "%s", reinterpret_cast<const char *>(line));
        return;
    }
    IPTR rows = 0;
    GetAttr(MUIA_NList_Entries, QuoteList, &rows);
    QuoteShownAt = time(nullptr);
    char clock[CLOCK_TEXT_SIZE];
    ClockText(QuoteShownAt, clock);
    snprintf(QuoteStatus, sizeof QuoteStatus, "%lu row%s at %s", (unsigned long)rows, rows == 1 ? "" : "s", clock);
    ShowStatus();
}

// A whole number from 1 to `most` in the environment variable, followed by
// `unit` (when not null) or by nothing, or 0 when it is unset or holds
// anything else (and the default applies).
static long long SettingNumber(const char *variable, long long most, const char *unit = nullptr)
{
    const char *text = getenv(variable);
    if (text == nullptr || text[0] < '0' || text[0] > '9')
        return 0;
    char *end = nullptr;
    errno = 0;
    long long value = strtoll(text, &end, 10);
    if (errno != 0 || strcmp(end, unit ? unit : "") != 0 || value < 1 || value > most)
        return 0;
    return value;
}

// A limit in milliseconds: the setting counts seconds, or milliseconds with
// the suffix "ms" (which the tests use to wait a fraction of a second);
// `seconds` when it is unset.
static long SettingMs(const char *variable, long seconds)
{
    long long given = SettingNumber(variable, MAX_TIMEOUT);
    if (given)
        return (long)given * 1000;
    given = SettingNumber(variable, MAX_TIMEOUT * 1000, "ms");
    return given ? (long)given : seconds * 1000;
}

// The settings give one limit for both connecting and the stall, and one for the whole download.
static long ConnectLimitMs(void)
{
    return SettingMs("TICKERLENS_QUOTE_TIMEOUT", DEFAULT_CONNECT_TIMEOUT);
}

static long StallLimitMs(void)
{
    return SettingMs("TICKERLENS_QUOTE_TIMEOUT", DEFAULT_STALL_TIMEOUT);
}

static long TotalLimitMs(void)
{
    return SettingMs("TICKERLENS_QUOTE_MAX_SECONDS", DEFAULT_TOTAL_TIMEOUT);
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

// A short count tells libcurl the body could not be stored; it then ends the
// transfer with CURLE_WRITE_ERROR. The cap counts the bytes as stored, after
// any content encoding is undone, so a small packed answer cannot fill RAM:.
static size_t WriteBody(char *data, size_t size, size_t count, void *)
{
    size_t length = size * count;
    if ((long long)length > Body.limit - Body.stored) {
        Outcome.reason = REASON_TOO_LARGE;
        return 0;
    }
    size_t written = length;
    if (Body.memory != nullptr)
        Body.memory->append(data, length);
    else
        written = fwrite(data, 1, length, Body.file);
    if (written != length) {
        Outcome.reason = REASON_FILE;
        Outcome.error = errno;
    }
    Body.stored += (long long)written;
    PeekBody(&Outcome, data, written);
    return written;
}

static const char *FieldText(struct Object *field)
{
    IPTR text = 0;
    if (field == nullptr || !GetAttr(MUIA_String_Contents, field, &text) || text == 0)
        return "";
    return reinterpret_cast<const char *>(text);
}

static bool SetOptions(CURL *handle, const struct QuotePlace *place)
{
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
    ok = ok && curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, Outcome.connectMs) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, Outcome.totalMs) == CURLE_OK;
    // An answer that says at the start it is too large is refused before its body.
    ok = ok && curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)Body.limit) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK; // every encoding libcurl can undo
    ok = ok && curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody) == CURLE_OK;
    return ok && SetPlaceOptions(handle, place);
}

// The prepared request's transfer into `file` or `memory`; Outcome says how it went.
static void TransferBody(CURL *handle, const struct QuotePlace *place, FILE *file, std::string *memory)
{
    Body = {file, 0, Outcome.maxBytes, memory};
    CURLcode result = CURLE_FAILED_INIT;
    StartTransferClock(&Outcome);
    if (SetOptions(handle, place))
        result = RunTransfer(handle, place->shown.c_str(), Outcome.stallMs);
    if (PeerWasRefused())
        Outcome.reason = REASON_NOT_OURS;
    ClassifyTransfer(handle, result, &Outcome);
    Body = {nullptr, 0, 0, nullptr};
}

// 0 for a good answer, the status of another, -1 for any other failure.
static LONG OutcomeResult(void)
{
    return Outcome.reason == REASON_STATUS ? (LONG)Outcome.status : Outcome.reason != REASON_NONE ? -1 : 0;
}

// The transfer into the quote file, with the lock held.
static void Transfer(CURL *handle, const struct QuotePlace *place)
{
    FILE *quoteFile = ixemul_fopen(QuoteFilePath, "we");
    if (quoteFile == nullptr) {
        Outcome.reason = REASON_FILE;
        Outcome.error = errno;
        return;
    }
    TransferBody(handle, place, quoteFile, nullptr);
    // A file that could not be flushed does not hold the answer.
    if (fclose(quoteFile) != 0 && Outcome.reason == REASON_NONE) {
        Outcome.reason = REASON_FILE;
        Outcome.error = errno;
    }
}

// Every path releases the handle and the lock; the list and the window title
// change only through ShowTable after a good answer. The lock is held until
// ShowTable has read the quote file, so another program's download cannot
// rewrite it in between.
static LONG Download(const char *symbols, const char *tags)
{
    struct QuotePlace place;
    bool found = FindQuotePlace(&place);
    StartOutcome(&Outcome, found ? place.shown.c_str() : nullptr, ConnectLimitMs(), StallLimitMs(), TotalLimitMs(),
                 MaxBytes());
    if (!found) {
        Outcome.reason = REASON_BAD_HOST;
        return -1;
    }
    CURL *handle = curl_easy_init();
    if (handle == nullptr || !ComposeRequest(handle, place.host.c_str(), symbols, tags)) {
        Outcome.reason = REASON_NO_HANDLE;
        curl_easy_cleanup(handle);
        return -1;
    }
    int lockError = 0;
    FILE *lock = TakeQuoteLock(Outcome.totalMs, &lockError);
    if (lock == nullptr) {
        Outcome.reason = lockError == ETIMEDOUT    ? REASON_LOCK_TIMEOUT
                         : lockError == ECANCELED ? REASON_CANCELLED
                                                  : REASON_FILE;
        Outcome.error = lockError;
        curl_easy_cleanup(handle);
        return -1;
    }
    Transfer(handle, &place);
    curl_easy_cleanup(handle);
    LONG outcome = OutcomeResult();
    if (outcome == 0) {
        SetAttrs(App, MUIA_Application_Console, ""); // the progress is done with
        ShowTable(QuoteFilePath);
        ReportShown();
        if (QuoteTableShown())
            NoteQuoteAnswer(symbols);
    }
    ReleaseQuoteLock(lock);
    return outcome;
}

LONG FetchIntoMemory(const char *path, const char *symbol, const char *rest, std::string &body, long long maxBytes,
                     char *reason, size_t reasonSize)
{
    body.clear();
    struct QuotePlace place;
    bool found = FindQuotePlace(&place);
    StartOutcome(&Outcome, found ? place.shown.c_str() : nullptr, ConnectLimitMs(), StallLimitMs(), TotalLimitMs(),
                 std::min(maxBytes, MaxBytes()));
    CURL *handle = found ? curl_easy_init() : nullptr;
    RequestText = "http://" + place.host + path + "?s=";
    if (!found)
        Outcome.reason = REASON_BAD_HOST;
    else if (handle == nullptr || !AppendEscaped(handle, symbol))
        Outcome.reason = REASON_NO_HANDLE;
    else {
        RequestText += rest;
        TransferBody(handle, &place, nullptr, &body);
    }
    curl_easy_cleanup(handle);
    DescribeOutcome(&Outcome, reason, reasonSize);
    if (Outcome.reason == REASON_NONE)
        SetAttrs(App, MUIA_Application_Console, ""); // the progress is done with
    return OutcomeResult();
}

// The application sleeps from the first step to the last, failures included:
// the pointer shows busy and only a cancel gets through.
LONG FetchQuotes(void)
{
    const char *symbols = FieldText(SymbolField);
    const char *tags = FieldText(TagField);
    RequestedSymbols = symbols;
    RequestedTags = tags;
    SetAttrs(App, MUIA_Application_Sleep, TRUE);
    SetSignal(0, SIGBREAKF_CTRL_C); // a break from before is not meant for this transfer
    LONG outcome = Download(symbols, tags);
    if (outcome != 0)
        ReportFailure();
    SetAttrs(App, MUIA_Application_Sleep, FALSE);
    LastDownloadOutcome = outcome;
    DownloadsEnded++;
    return outcome;
}

BOOL FieldsAsRequested(void)
{
    return RequestedSymbols == FieldText(SymbolField) && RequestedTags == FieldText(TagField);
}
