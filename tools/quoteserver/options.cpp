// Option parsing for quoteserver. Options is filled from the environment
// (the variables named in the table), then from the command line. Each row
// of OptionTable names one option, the placeholder of its argument (none for
// a switch), its variable, its help line and the setter that checks and stores
// the text; the usage text below is printed from the same rows. Rows without
// a help line are for tests, which set limits in milliseconds to wait less,
// and are left out of it.
#include "options.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace quoteserver {
namespace {

// Holds the default until ParseOptions finds a usable argv[0]. ProgramName hands out a pointer
// into this string, so assigning to it again would leave earlier pointers dangling.
std::string CalledAs = "quoteserver";

// false: the text is not a valid value for this option.
typedef bool (*Setter)(Options &options, const char *text);

// Both bounds are inclusive, and `value` is written only on success, so a refused text leaves the
// earlier setting alone. Callers pass bounds that fit an int, which keeps the cast below lossless.
bool WholeNumber(const char *text, long low, long high, int &value)
{
    char *end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale error would make a good number
    // look bad.
    errno = 0;
    long parsed = strtol(text, &end, 10);
    // `end == text` catches text without digits, such as "", and `*end` catches a tail: "80x"
    // stops at the x and is refused.
    if (end == text || *end != '\0' || errno != 0 || parsed < low || parsed > high)
        return false;
    value = (int)parsed;
    return true;
}

// Only http and https, with a host, and nothing after the path: the symbol's
// part is appended to it. The endpoint takes no key, and a password in the
// URL would be printed with it, so none is taken.
bool SetUpstream(Options &options, const char *text)
{
    CURLU *url = curl_url();
    if (url == nullptr)
        return false;
    // With no flags curl guesses no scheme, so a bare "example.com" fails here.
    bool good = curl_url_set(url, CURLUPART_URL, text, 0) == CURLUE_OK;
    char *scheme = nullptr, *host = nullptr, *user = nullptr, *query = nullptr, *fragment = nullptr;
    // The chain stops at the first failed check. The last three demand the specific "not there"
    // codes, so any other error refuses the URL too.
    good = good && curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
           (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0) &&
           curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host[0] != '\0' &&
           curl_url_get(url, CURLUPART_USER, &user, 0) == CURLUE_NO_USER &&
           curl_url_get(url, CURLUPART_QUERY, &query, 0) == CURLUE_NO_QUERY &&
           curl_url_get(url, CURLUPART_FRAGMENT, &fragment, 0) == CURLUE_NO_FRAGMENT;
    // Parts the chain never reached are still null, which curl_free accepts, so one cleanup serves
    // success and failure alike.
    curl_free(scheme);
    curl_free(host);
    curl_free(user);
    curl_free(query);
    curl_free(fragment);
    curl_url_cleanup(url);
    if (!good)
        return false;
    options.upstream = text;
    while (!options.upstream.empty() && options.upstream.back() == '/')
        options.upstream.pop_back();
    return true;
}

// Sent as a header line: printable characters only, so it cannot add a header.
bool SetUserAgent(Options &options, const char *text)
{
    if (text[0] == '\0' || strlen(text) > 512)
        return false;
    // The casts matter where char is signed: bytes from 0x80 up, as in UTF-8, would turn negative
    // and be refused as control characters. CR and LF fall below 0x20.
    for (const char *c = text; *c; c++)
        if ((unsigned char)*c < 0x20 || (unsigned char)*c == 0x7f)
            return false;
    options.userAgent = text;
    return true;
}

// The match is exact and case-sensitive: "Chart" is refused and leaves the source as it was.
bool SetSource(Options &options, const char *text)
{
    if (strcmp(text, "simulated") == 0)
        options.source = Source::Simulated;
    else if (strcmp(text, "chart") == 0)
        options.source = Source::Chart;
    else
        return false;
    return true;
}

// ParseOptions prints `argument` when a setter refuses its text, so a row without one needs a
// setter that always returns true, and a row with a variable needs an argument.
struct OptionRow {
    const char *name;
    const char *argument; // nullptr: a switch without one
    const char *variable; // nullptr: the command line only
    const char *help;
    Setter set; // nullptr: answered by ParseOptions itself, and then done
};

// The unknown-argument message in ParseOptions ends with this text and relies on its newline.
const char UsageLine[] = "usage: tickerlens-quoteserver [OPTION]...\n";

// The usage text lists rows in this order. Setters overwrite, so when an option is repeated the
// last one wins.
const OptionRow OptionTable[] = {
    {"--help", nullptr, nullptr, "this text", nullptr},
    {"--version", nullptr, nullptr, "the program's name and version", nullptr},
    {"--port", "N", nullptr, "TCP port to listen on (default 8642; 0 picks a free one)",
     [](Options &o, const char *t) {
         // The port alone cannot show that it was asked for, since --port 8642 equals the default.
         // ParseOptions needs to know when --socket is given too.
         o.tcpGiven = true;
         return WholeNumber(t, 0, 65535, o.port);
     }},
    {"--bind", "ADDR", nullptr, "TCP address to listen on (default 127.0.0.1)",
     [](Options &o, const char *t) {
         o.bind = t;
         o.tcpGiven = true;
         return t[0] != '\0';
     }},
    {"--socket", "PATH", nullptr, "listen on a Unix socket, mode 0600 in a folder only you can enter, not on TCP",
     [](Options &o, const char *t) {
         o.socketPath = t;
         return t[0] != '\0';
     }},
    {"--idle-exit", "SECONDS", nullptr,
     "end after this long without a request (default 600 when systemd passed the socket, else never; 0: never)",
     [](Options &o, const char *t) {
         int seconds = 0;
         if (!WholeNumber(t, 0, 86400, seconds))
             return false;
         // The largest value, 86400 * 1000 = 86400000, fits an int. An explicit 0 stays distinct
         // from the initial -1, which main's Listen replaces with 600 s for a socket from systemd.
         o.idleExitMs = seconds * 1000;
         return true;
     }},
    {"--idle-exit-ms", "N", nullptr, nullptr,
     [](Options &o, const char *t) { return WholeNumber(t, 0, 86400000, o.idleExitMs); }},
    {"--no-title", nullptr, nullptr, "leave out the first row that names the fields",
     [](Options &o, const char *) {
         o.title = false;
         return true;
     }},
    {"--source", "NAME", nullptr, "simulated (default): made-up quotes; chart: live quotes from the upstream",
     SetSource},
    {"--upstream", "URL", "TICKERLENS_UPSTREAM",
     "base of the live chart endpoint, http or https (default https://query1.finance.yahoo.com)", SetUpstream},
    {"--user-agent", "TEXT", "TICKERLENS_USER_AGENT", "User-Agent sent upstream (default: a desktop browser's)",
     SetUserAgent},
    {"--upstream-timeout", "SECONDS", nullptr, "limit of one upstream transfer (default 10; connecting: at most 5)",
     [](Options &o, const char *t) {
         int seconds = 0;
         if (!WholeNumber(t, 1, 300, seconds))
             return false;
         // main also derives a request's wait from this: four time-outs, capped at 25000 ms, so
         // the default 10000 gives 25000, and 2000 would give 8000.
         o.upstreamTimeoutMs = seconds * 1000;
         return true;
     }},
    {"--upstream-timeout-ms", "N", nullptr, nullptr,
     [](Options &o, const char *t) { return WholeNumber(t, 1, 300000, o.upstreamTimeoutMs); }},
    {"--request-ms", "N", nullptr, nullptr, [](Options &o, const char *t) { return WholeNumber(t, 1, 60000, o.requestMs); }},
    {"--cache-seconds", "N", nullptr, "answer a symbol fetched in the last N seconds from memory (default 15; 0: off)",
     [](Options &o, const char *t) { return WholeNumber(t, 0, 86400, o.cacheSeconds); }},
    {"--max-connections", "N", nullptr, "connections served at once; more are answered 503 (default 512)",
     [](Options &o, const char *t) { return WholeNumber(t, 1, 4096, o.maxConnections); }},
};

void PrintUsage(FILE *out)
{
    fputs(UsageLine, out);
    fputs("\n"
          "A local quote service. It answers GET /d/quotes.csv?s=SYMBOLS&f=TAGS with one\n"
          "CSV line per symbol (symbols joined by +) and one field per tag code, in the\n"
          "order asked, and GET /d/chart.csv?s=SYMBOL&r=RANGE (RANGE one of 1d 5d 1mo 6mo\n"
          "1y 5y, default 1d) with one CSV line per bar: Date,Time,Open,High,Low,Close,\n"
          "Volume. With --source simulated the quotes are SIMULATED: made up, the\n"
          "same for a symbol all day, consistent with each other, but no market data.\n"
          "With --source chart they are live values from a public chart endpoint, which\n"
          "is unofficial and rate-limited.\n"
          "\n",
          out);
    for (const OptionRow &row : OptionTable) {
        if (row.help == nullptr)
            continue;
        // snprintf cuts a longer text to fit. The longest shown, "--upstream-timeout SECONDS", has
        // 26 characters and just fills the column below.
        char left[64];
        snprintf(left, sizeof left, "%s%s%s", row.name, row.argument ? " " : "", row.argument ? row.argument : "");
        fprintf(out, "  %-26s %s\n", left, row.help);
    }
    fputs("\nEnvironment (the command line wins):\n", out);
    for (const OptionRow &row : OptionTable)
        if (row.variable)
            fprintf(out, "  %-26s as %s\n", row.variable, row.name);
    fputs("\nStarted by systemd with a socket (socket activation), it serves that socket\n"
          "and nothing else. Lines end with \"\\n\". Texts are quoted, numbers bare, N/A\n"
          "marks an unknown value. The address in use is printed once the server listens.\n",
          out);
}

// Compares whole names, so "--port=80" and abbreviations are not found. The result points into the
// static table and stays valid.
const OptionRow *FindOption(const char *name)
{
    for (const OptionRow &row : OptionTable)
        if (strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

} // namespace

const char *ProgramName()
{
    return CalledAs.c_str();
}

// Stops at the first error, so `options` may be partly filled when the result is not 0. A bad
// variable is reported even if --help follows on the command line.
int ParseOptions(int argc, char **argv, Options &options)
{
    if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
        const char *slash = strrchr(argv[0], '/');
        CalledAs = slash ? slash + 1 : argv[0];
    }
    for (const OptionRow &row : OptionTable) {
        // A variable set to the empty string counts as unset, whereas an empty argument on the
        // command line reaches the setter.
        const char *value = row.variable && row.set ? getenv(row.variable) : nullptr;
        if (value != nullptr && value[0] != '\0' && !row.set(options, value)) {
            fprintf(stderr, "%s: bad %s in %s: %s\n", ProgramName(), row.argument, row.variable, value);
            return 2;
        }
    }
    for (int i = 1; i < argc; i++) {
        const OptionRow *row = FindOption(strcmp(argv[i], "-h") == 0 ? "--help" : argv[i]);
        // A value is missing only when the option comes last; otherwise the next argument is taken
        // as the value, whatever it looks like.
        if (row == nullptr || (row->argument && i + 1 >= argc)) {
            fprintf(stderr, "%s: %s %s; %s", ProgramName(), row ? "missing value of" : "unknown argument", argv[i],
                    UsageLine);
            return 2;
        }
        // Answered at once: arguments before this one have been checked, later ones are not read.
        // main turns the -1 into exit code 0.
        if (row->set == nullptr) {
            if (strcmp(row->name, "--help") == 0)
                PrintUsage(stdout);
            else
                printf("tickerlens-quoteserver %s\n", TICKERLENS_VERSION);
            return -1;
        }
        // Advancing `i` here keeps the loop from reading the value as an option.
        const char *value = row->argument ? argv[++i] : "";
        if (!row->set(options, value)) {
            fprintf(stderr, "%s: bad %s for %s: %s\n", ProgramName(), row->argument, row->name, value);
            return 2;
        }
    }
    // Checked after the loop, so the conflict is found in whichever order the options came.
    if (!options.socketPath.empty() && options.tcpGiven) {
        fprintf(stderr, "%s: --socket listens on no TCP port: leave out --port and --bind\n", ProgramName());
        return 2;
    }
    return 0;
}

} // namespace quoteserver
