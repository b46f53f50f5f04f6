// What the status line says after a download, against real servers on
// 127.0.0.1: each fault of the transfer with its reason after "Error
// connecting..." (standard output keeps the bare message), the rows and time
// of a quote shown, and the age of the table that stays after a failure.
#include "harness.h"

#include <libraries/mui.h>
#include <platform/input.h>
#include <platform/volumes.h>
#include <quotes/quotes.h>
#include <state/state.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

// What each failed fetch prints on standard output. The status line starts with the same words,
// but has the reason in place of the line break.
const char Message[] = "Error connecting...\n";

// Builds the head of a 200 answer. `length` is only what the head declares, so a case can promise
// more bytes than it sends. Each line in `extra` must end in CRLF itself, because the empty line
// that closes the head follows directly.
std::string Head(const std::string &type, size_t length, const std::string &extra = "")
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(length) + "\r\n" +
           extra + "\r\n";
}

// Whatever a case puts up for its fault, kept until the case ends.
struct Fault {
    // A case fills only what it needs and the rest stays null. Members are destroyed in reverse
    // order, so `quoteServer` goes before `refusing`, the port it may have as its upstream.
    std::unique_ptr<RawServer> raw;
    std::unique_ptr<HttpServer> http;
    std::unique_ptr<RefusingPort> refusing;
    std::unique_ptr<SilentPort> silent;
    std::unique_ptr<QuoteServerProcess> quoteServer;
    // The descriptor that carries the flock, or -1 when the case takes no lock. Closing it gives
    // the lock up, so it must stay open until the fetch has ended.
    int heldLock = -1;
    ~Fault()
    {
        if (heldLock >= 0)
            close(heldLock);
    }
};

struct ReasonCase {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char *name;
    // Puts up the fault and gives the host setting.
    std::string (*plant)(Fault &fault);
    const char *timeout;    // TICKERLENS_QUOTE_TIMEOUT, or null
    const char *maxSeconds; // TICKERLENS_QUOTE_MAX_SECONDS, or null
    const char *maxBytes;   // TICKERLENS_QUOTE_MAX_BYTES, or null
    bool escape;            // Escape once the answer is arriving
    // What FetchQuotes() must return: the HTTP status when the service answered with an error
    // status, and -1 for the other faults.
    LONG result;
    // Null only for StatusLineIsTidiedAndCut, whose text Expected() puts together.
    const char *reason;     // after "Error connecting... "; {host} stands for the host setting
};

// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const ReasonCase &c, std::ostream *out) { *out << c.name; }

// The server goes into `fault` rather than a local, because the fetch connects only after this
// function has returned.
std::string Raw(Fault &fault, const std::string &reply, RawServer::Then then, const std::string &trickle = "")
{
    fault.raw = std::make_unique<RawServer>(reply, then, trickle);
    return fault.raw->HostAndPort();
}

std::string Http(Fault &fault, int status, const std::string &body, const std::string &type)
{
    fault.http = std::make_unique<HttpServer>();
    fault.http->Answer(status, body, "", type);
    return fault.http->HostAndPort();
}

// WebPage sends this whole, with status 200 and its true length, so the case cannot fail for a
// broken-off or oversized answer.
const std::string Html = "<html><body>Sign in to the network</body></html>\n";
// Must stand before ReasonCases, which keeps its c_str(): objects in one source file are
// initialized in the order they are defined, and the pointer stays good because the string never
// changes.
const std::string MiB = std::to_string(1024 * 1024);

// The lambdas capture nothing, so they convert to the plain function pointer `plant` and leave
// their servers in the Fault they are given. HostNotFound uses the top-level domain `.invalid`,
// which is reserved and never resolves; its setting names no port, so the expected reason adds
// `:80`.
const ReasonCase ReasonCases[] = {
    {"ConnectionRefused",
     [](Fault &f) {
         f.refusing = std::make_unique<RefusingPort>();
         return f.refusing->HostAndPort();
     },
     nullptr, nullptr, nullptr, false, -1, "no quote service at {host} (connection refused)"},
    {"HostNotFound", [](Fault &) { return std::string("quotes.tickerlens.invalid"); }, "5", nullptr, nullptr, false,
     -1, "no quote service at {host}:80 (host not found)"},
    {"NoAnswerToConnect",
     [](Fault &f) {
         f.silent = std::make_unique<SilentPort>();
         // With room left in the queue the connection would succeed, and the case would then test
         // silence after connecting instead.
         EXPECT_TRUE(f.silent->full) << "the listener's queue did not fill";
         return f.silent->HostAndPort();
     },
     "300ms", nullptr, nullptr, false, -1, "no quote service at {host} (no answer in 0.3 s)"},
    {"NothingSentAfterConnecting", [](Fault &f) { return Raw(f, "", RawServer::Stall); }, "300ms", nullptr, nullptr,
     false, -1, "the quote service sent nothing for 0.3 s"},
    {"TrickleOutlastsTheWholeLimit",
     [](Fault &f) { return Raw(f, Head("text/csv", 1000), RawServer::Trickle, std::string(1000, 'x')); }, nullptr,
     "300ms", nullptr, false, -1, "the download took longer than 0.3 s"},
    {"DeclaredLengthOverTheCap", [](Fault &f) { return Raw(f, Head("text/csv", 2 * 1024 * 1024), RawServer::Close); },
     nullptr, nullptr, MiB.c_str(), false, -1, "the answer is larger than 1 MiB"},
    {"UndeclaredLengthOverTheCap",
     [](Fault &f) {
         // No Content-Length here, so the excess shows only as the body comes in: 5000 bytes
         // against a cap of 4096.
         return Raw(f, "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nConnection: close\r\n\r\n" + std::string(5000, 'b'),
                    RawServer::Close);
     },
     nullptr, nullptr, "4096", false, -1, "the answer is larger than 4 KiB"},
    {"WebPage", [](Fault &f) { return Raw(f, Head("text/html", Html.size()) + Html, RawServer::Close); }, nullptr,
     nullptr, nullptr, false, -1, "the answer is a web page, not quotes"},
    {"EscapeWhileReceiving",
     [](Fault &f) { return Raw(f, Head("text/csv", 1000), RawServer::Trickle, std::string(1000, 'x')); }, nullptr,
     nullptr, nullptr, true, -1, "cancelled"},
    {"AnotherDownloadHoldsTheLock",
     [](Fault &f) {
         // flock belongs to the open file, not to the process, so this descriptor keeps out a
         // second open of the same file even from within the test. LOCK_NB makes a lock that is
         // already taken fail the case rather than hang it.
         f.heldLock = open(platform::MapPath("ram:stockquote.csv.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
         EXPECT_EQ(flock(f.heldLock, LOCK_EX | LOCK_NB), 0);
         return Http(f, 200, "Name\nx\n", "text/csv");
     },
     nullptr, "300ms", nullptr, false, -1, "another download did not end within 0.3 s"},
    {"QuoteFileIsAFolder",
     [](Fault &f) {
         // create_directories() returns true only when it made the folder, so something left at
         // this path by an earlier case would show here.
         EXPECT_TRUE(std::filesystem::create_directories(platform::MapPath("ram:stockquote.csv")));
         return Http(f, 200, "Name\nx\n", "text/csv");
     },
     nullptr, nullptr, nullptr, false, -1, "the quote file could not be written (Is a directory)"},
    {"QuoteServiceCannotReachItsSource",
     [](Fault &f) {
         // Two faults in a row: the quote server itself starts and answers, but its upstream
         // refuses, so it sends a 502 whose own line the status line must repeat.
         f.refusing = std::make_unique<RefusingPort>();
         f.quoteServer = std::make_unique<QuoteServerProcess>(std::vector<std::string>{
             "--source", "chart", "--upstream", "http://" + f.refusing->HostAndPort()});
         EXPECT_GT(f.quoteServer->port, 0);
         return f.quoteServer->HostAndPort();
     },
     nullptr, nullptr, nullptr, false, 502,
     "the quote service answered 502: quoteserver: the live quote source cannot be reached"},
    {"StatusWithAnHtmlBody", [](Fault &f) { return Http(f, 404, "<html>no such quote</html>\n", "text/html"); },
     nullptr, nullptr, nullptr, false, 404, "the quote service answered 404"},
    {"StatusWithAMarkupBodyCalledText",
     [](Fault &f) { return Http(f, 404, "\n <p>no such quote</p>\n", "text/plain"); }, nullptr, nullptr, nullptr,
     false, 404, "the quote service answered 404"},
    {"StatusWithoutABody", [](Fault &f) { return Http(f, 500, "", "text/plain"); }, nullptr, nullptr, nullptr, false,
     500, "the quote service answered 500"},
    // Controls go, the ends are trimmed, and the line is cut at 120
    // characters, the two-byte Ü counting once.
    {"StatusLineIsTidiedAndCut",
     [](Fault &f) {
         // The literal is split after \x9c because the hex escape would otherwise take in the "be"
         // of "ber" as more digits.
         return Http(f, 503, "\t \x01\xc3\x9c" "ber  " + std::string(200, 'x') + "\r\nsecond line\n", "text/plain");
     },
     nullptr, nullptr, nullptr, false, 503, nullptr},
    {"ClosedWithoutAnswer", [](Fault &f) { return Raw(f, "", RawServer::Close); }, nullptr, nullptr, nullptr, false,
     -1, "the quote service closed the connection without an answer"},
    {"BrokeOffInsideTheBody",
     [](Fault &f) {
         // Declares 100 bytes but sends 16: ten for "Name,Last" with its line break and six for
         // "goog,1". The reason must give the number received.
         return Raw(f, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Type: text/csv\r\n\r\nName,Last\ngoog,1",
                    RawServer::Close);
     },
     nullptr, nullptr, nullptr, false, -1, "the answer broke off after 16 bytes"},
    {"NotHttp", [](Fault &f) { return Raw(f, "SSH-2.0-OpenSSH_9.2\r\n", RawServer::Close); }, nullptr, nullptr,
     nullptr, false, -1, "the answer is not HTTP"},
    {"PackedBodyThatDoesNotUnpack",
     [](Fault &f) {
         // The declared 20 bytes all arrive, so the length is in order and only the unpacking can
         // fail.
         return Raw(f, Head("text/csv", 20, "Content-Encoding: gzip\r\n") + std::string(20, 'z'), RawServer::Close);
     },
     nullptr, nullptr, nullptr, false, -1, "the packed answer could not be unpacked"},
    {"HostSettingWithAPath", [](Fault &) { return std::string("127.0.0.1:8642/d/other.csv"); }, nullptr, nullptr,
     nullptr, false, -1, "TICKERLENS_QUOTE_HOST is not a host, host:port or unix:PATH"},
};

// The line a case expects: "{host}" stands for the host setting.
std::string Expected(const ReasonCase &c, const std::string &host)
{
    // "Über" and its two spaces make 6 characters, so 114 of the 200 x's fit into the 120. Counted
    // in bytes, the Ü would take two and only 113 would fit.
    std::string reason = c.reason != nullptr ? c.reason
                                             : "the quote service answered 503: \xc3\x9c" "ber  " + std::string(114, 'x');
    size_t at = reason.find("{host}");
    if (at != std::string::npos)
        reason.replace(at, 6, host);
    return "Error connecting... " + reason;
}

class QuoteFault : public QuoteTest, public ::testing::WithParamInterface<ReasonCase> {};

// Runs once for each entry of ReasonCases: plant the fault, set the environment, fetch once, then
// compare the result, standard output and the status line.
TEST_P(QuoteFault, NamesItsReasonOnTheStatusLineAlone)
{
    const ReasonCase &c = GetParam();
    // Lives to the end of the test, so what `plant` put up is still there during the fetch.
    Fault fault;
    std::string host = c.plant(fault);
    setenv("TICKERLENS_QUOTE_HOST", host.c_str(), 1);
    SetFields("csco", "sl1");
    // A null value leaves its variable untouched, so the case runs with whatever limit is
    // otherwise in force.
    for (auto [variable, value] : {std::pair{"TICKERLENS_QUOTE_TIMEOUT", c.timeout},
                                   std::pair{"TICKERLENS_QUOTE_MAX_SECONDS", c.maxSeconds},
                                   std::pair{"TICKERLENS_QUOTE_MAX_BYTES", c.maxBytes}})
        if (value != nullptr)
            setenv(variable, value, 1);
    WatchingView view;
    bool escaped = false;
    // Presses Escape once, and only when the newest console line starts with "Receiving quotes: ".
    // A key sent earlier would cancel before the answer arrives, which is not what the case is
    // about.
    view.onPump = [&](int) {
        if (c.escape && !escaped && !view.consoleLines.empty() &&
            view.consoleLines.back().rfind("Receiving quotes: ", 0) == 0) {
            Input_Key(MainWindow, INPUTKEY_ESCAPE, 0);
            escaped = true;
        }
    };

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(FetchQuotes(), c.result);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), Message);
    EXPECT_EQ(ConsoleLine(), Expected(c, host));
    EXPECT_EQ(QuoteStatus, ConsoleLine());
    // Starts as FALSE, so the check below also fails if GetAttr stores nothing.
    IPTR message = FALSE;
    GetAttr(MUIA_Application_ConsoleMessage, App, &message);
    EXPECT_TRUE(message) << "a failure shows as a message";
    // Guards against a case that asks for Escape but never reached the receiving stage; where none
    // is asked for, no key may have been sent.
    EXPECT_EQ(c.escape, escaped);
}

INSTANTIATE_TEST_SUITE_P(Transfers, QuoteFault, ::testing::ValuesIn(ReasonCases),
                         [](const ::testing::TestParamInfo<ReasonCase> &caseInfo) { return caseInfo.param.name; });

using QuoteStatusLine = QuoteTest;

// "N rows at HH:MM:SS" with the local time of the quote, which lies between
// the clock before the fetch and after it.
TEST_F(QuoteStatusLine, NamesTheRowsShownAndTheirTime)
{
    HttpServer server;
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    // The heading line does not count as a row, and exactly one row takes the singular.
    struct {
        const char *body;
        const char *rows;
    } answers[] = {
        {"Symbol,Last\nGOOG,16.34\nBP,7.77\nCSCO,20.10\n", "3 rows"},
        {"Symbol,Last\nGOOG,16.34\n", "1 row"},
        {"Symbol,Last\n", "0 rows"},
    };
    for (const auto &answer : answers) {
        SCOPED_TRACE(answer.rows);
        server.Answer(200, answer.body);
        char before[CLOCK_TEXT_SIZE], after[CLOCK_TEXT_SIZE];
        ClockText(time(nullptr), before);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(FetchQuotes(), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        ClockText(time(nullptr), after);
        std::string line = ConsoleLine();
        EXPECT_TRUE(IsRowsLine(line, answer.rows)) << line;
        // Starts as TRUE, the opposite of what is expected, so an attribute that is not stored
        // cannot pass for "no message".
        IPTR message = TRUE;
        GetAttr(MUIA_Application_ConsoleMessage, App, &message);
        EXPECT_FALSE(message) << "a quote shown is no error";
        // The last eight characters are the HH:MM:SS. A fetch may run over a change of second, so
        // either clock reading will do.
        std::string clock = line.substr(line.size() - 8);
        EXPECT_TRUE(clock == before || clock == after) << line << " between " << before << " and " << after;
        EXPECT_EQ(QuoteStatus, line);
    }
}

// After a failure the quote table shown earlier stays and the line says
// from when; under a help table there is no quote's age to tell.
TEST_F(QuoteStatusLine, AFailureUnderAnOlderQuoteTellsItsTime)
{
    HttpServer server;
    server.Answer(200, "Symbol,Last\nGOOG,16.34\n");
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    // The rest of the test needs a quote table on show, so a failure here ends it.
    ASSERT_EQ(FetchQuotes(), 0);
    // Kept now because the next fetch overwrites the console line, and its time is needed for the
    // comparison.
    std::string shown = ConsoleLine();
    ASSERT_TRUE(IsRowsLine(shown, "1 row")) << shown;
    EXPECT_TRUE(QuoteTableShown());

    RefusingPort refusing;
    setenv("TICKERLENS_QUOTE_HOST", refusing.HostAndPort().c_str(), 1);
    const std::string refused = "Error connecting... no quote service at " + refusing.HostAndPort() +
                                " (connection refused)";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(FetchQuotes(), -1);
    // The time must be that of the earlier quote, taken from the end of its line, and not that of
    // the failed fetch.
    EXPECT_EQ(ConsoleLine(), refused + "; table from " + shown.substr(shown.size() - 8));
    EXPECT_TRUE(QuoteTableShown()) << "a failure leaves the quote table on show";

    // The same refusal again, now with another table on show: the line must end after the reason,
    // without "; table from".
    ShowOtherTable();
    EXPECT_FALSE(QuoteTableShown());
    EXPECT_EQ(FetchQuotes(), -1);
    EXPECT_EQ(ConsoleLine(), refused);
    // One capture spans both failed fetches, so the bare message is expected twice and nothing
    // else.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(Message) + Message);
}

} // namespace
