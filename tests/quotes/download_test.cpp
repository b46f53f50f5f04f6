// The download under faults, against real servers on 127.0.0.1: an answer
// that trickles in is cancelled by Escape or the close gadget, or ended by the
// total time cap; a stall keeps the view pumping; HTML pages, packed bodies
// and answers over the size cap; the busy state around every transfer; the
// console line with progress and errors; the lock another download holds.
// A web page is told by its type or by its first bytes, whatever its type.
// Time bounds here are watchdogs far above what a case needs: only a
// transfer that was not cut short goes past them.
#include "harness.h"

#include <libraries/mui.h>
#include <platform/input.h>
#include <platform/volumes.h>
#include <proto/exec.h>
#include <quotes/quotes.h>
#include <state/state.h>


#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <functional>
#include <future>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// Drives FetchQuotes through slow, broken, oversized and competing transfers and checks everything
// it leaves behind: its result, the text on standard output, the quote file, the rows on show and
// the console line. A case starts a local server, points TICKERLENS_QUOTE_HOST at it and then
// calls FetchQuotes, so settings must be in the environment before that call. FetchQuotes does not
// return until the transfer is over, so a case that has to act in the middle does it from the
// onPump hook of a WatchingView. The last test runs two separate programs instead, because it is
// about downloads that compete across processes.
extern char **environ;

namespace {

// The tests expect exactly this on standard output when FetchQuotes gives -1, and nothing at all
// when it gives 0.
const char Message[] = "Error connecting...\n";
const double WatchdogSeconds = 15; // the trickles below would take 20 s or more

// The length is that of the body as sent, so a packed body passes its packed size. Text in extra
// must consist of whole lines with their own line ends, since the blank line that closes the
// header follows it directly.
std::string Head(const std::string &type, size_t length, const std::string &extra = "")
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(length) + "\r\n" +
           extra + "\r\n";
}

// FetchQuotes' result, and the seconds it took.
LONG TimedFetch(double &seconds)
{
    // The steady clock never jumps, so a change of the system time cannot upset the measured
    // seconds.
    auto start = std::chrono::steady_clock::now();
    LONG result = FetchQuotes();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::string LastLine(const WatchingView &view)
{
    // The placeholder keeps the call valid before the first line has been shown, as back() on an
    // empty vector is undefined.
    return view.consoleLines.empty() ? "(none)" : view.consoleLines.back();
}

bool Receiving(const WatchingView &view)
{
    // True only once a progress line is the latest one, which is how a hook knows that the
    // transfer has got past connecting.
    return !view.consoleLines.empty() && view.consoleLines.back().rfind("Receiving quotes: ", 0) == 0;
}

using QuoteDownload = QuoteTest;

struct CancelCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table can capture nothing and work on the
    // global MainWindow.
    void (*cancel)(void);
};

// GoogleTest finds this by its name and parameter types and uses it in messages; without it a
// failing case would be printed as raw bytes.
void PrintTo(const CancelCase &c, std::ostream *out) { *out << c.name; }

const CancelCase CancelCases[] = {
    {"Escape", [] { Input_Key(MainWindow, INPUTKEY_ESCAPE, 0); }},
    {"CloseGadget", [] { Input_CloseRequest(MainWindow); }},
};

class QuoteCancel : public QuoteTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(QuoteCancel, EndsATrickleAtOnceAsAFailure)
{
    // Another table goes on show first, so that the comparison with rowsBefore at the end proves
    // the failed download replaced nothing.
    ShowOtherTable();
    std::vector<std::string> rowsBefore = ShownRows();
    RawServer server(Head("text/csv", 1000), RawServer::Trickle, std::string(1000, 'x'));
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    WatchingView view;
    bool cancelled = false;
    view.onPump = [&](int) {
        // The cancel waits for the first progress line so that it hits a running transfer, and the
        // flag makes it happen once although the hook runs at every pump.
        if (!cancelled && Receiving(view)) {
            GetParam().cancel();
            cancelled = true;
        }
    };

    double seconds = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(TimedFetch(seconds), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), Message);
    EXPECT_TRUE(cancelled);
    EXPECT_LT(seconds, WatchdogSeconds);
    // A fast return alone would not prove the cancel worked; the server must also see its
    // connection closed.
    EXPECT_TRUE(server.ClientHungUp()) << "the transfer went on after the cancel";
    EXPECT_EQ(LastLine(view), "Error connecting... cancelled");
    // One change to asleep and one back, in this order: a cancelled transfer has to wake the
    // application like any other.
    EXPECT_EQ(view.sleepStates, (std::vector<IPTR>{TRUE, FALSE}));
    EXPECT_EQ(ShownRows(), rowsBefore);
    IPTR closeRequested = 0;
    GetAttr(MUIA_Window_CloseRequest, MainWindow, &closeRequested);
    EXPECT_FALSE(closeRequested) << "a cancel is not a request to close the window";
}

// The case names become part of the test names, where GoogleTest allows no spaces or punctuation,
// hence their run-together spelling.
INSTANTIATE_TEST_SUITE_P(ByTheUser, QuoteCancel, ::testing::ValuesIn(CancelCases),
                         [](const ::testing::TestParamInfo<CancelCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(QuoteDownload, TotalTimeCapEndsATrickle)
{
    RawServer server(Head("text/csv", 1000), RawServer::Trickle, std::string(1000, 'x'));
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    // Bytes keep arriving here, so a limit on silence would not end the transfer; the limit on its
    // whole length has to.
    setenv("TICKERLENS_QUOTE_MAX_SECONDS", "300ms", 1);

    double seconds = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(TimedFetch(seconds), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), Message);
    EXPECT_LT(seconds, WatchdogSeconds);
    EXPECT_TRUE(server.ClientHungUp());
}

// Through a stall of one second the view is pumped about twenty times; a
// wait that woke only once a second would pump it once or twice.
TEST_F(QuoteDownload, ViewKeepsRepaintingThroughAStall)
{
    RawServer server("", RawServer::Stall);
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    // This limit ends the stall after a second; without a bound on the wait the call would have
    // nothing to finish it.
    setenv("TICKERLENS_QUOTE_TIMEOUT", "1000ms", 1);
    WatchingView view;

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(FetchQuotes(), -1);
    ::testing::internal::GetCapturedStdout();
    // Five lies well between the twenty or so pumps of a short wait and the one or two of a long
    // one, which leaves room for a busy machine.
    EXPECT_GE(view.pumps, 5);
    EXPECT_TRUE(server.ClientHungUp());
}

// 200 answers of every kind: what comes back, what the quote file keeps and
// whether the table shows it (empty: the table on show stays).
struct AnswerCase {
    std::string name;
    std::string reply;
    const char *maxBytes; // TICKERLENS_QUOTE_MAX_BYTES, or null
    LONG result;
    std::string stored;   // the quote file afterwards; with a cap: at most its size
    // Expected rows, with the cells of a row joined by a bar.
    std::vector<std::string> shown;
};

void PrintTo(const AnswerCase &c, std::ostream *out) { *out << c.name; }

// Built by a function because the replies hold computed lengths and packed bodies.
std::vector<AnswerCase> AnswerCases()
{
    // 10 bytes for the heading line and 11 for the row make 21, the very cap that
    // AnswerAtTheCapIsKept sets: an answer equal to the cap still passes.
    const std::string csv = "Name,Last\ngoog,16.34\n";
    const std::string html = "<html><body>Sign in to the network</body></html>\n";
    const std::string packed = Gzip(csv);
    // 100006 bytes when unpacked, but a run of one letter packs to a small fraction of that, so
    // only a cap applied to the unpacked bytes catches it.
    const std::string big = "Name\n" + std::string(100000, 'a') + "\n";
    const std::string packedBig = Gzip(big);
    const std::string over(5000, 'b');
    const std::string xhtml =
        "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>Log in</body></html>";
    // A byte order mark, a line end and spaces stand before the doctype, which also mixes its
    // case; the check for a page has to see past all of these.
    const std::string doctype = "\xEF\xBB\xBF\r\n  <!doctype HTML>\n<html><body>Access denied</body></html>\n";
    // A page that has neither a doctype nor an html tag, only a body tag in capitals.
    const std::string bare = "\n\t<BODY>Too many requests</BODY>\n";
    const std::string commented = "<!-- portal -->\n<title>Wi-Fi</title>\n";
    // Starts with an angle bracket and a tag but is a real table, so the check must look at which
    // tag opens the text and not just at the bracket.
    const std::string angled = "<b>Name</b>,Last\ngoog,16.34\n";
    // The last three cases reach the cap in different ways. A declared length of 5000 against 1000
    // is refused before any of the body is stored, an undeclared one is noticed only while bytes
    // arrive, and a packed one only while it is unpacked, so those two may leave a beginning in
    // the file.
    return {
        {"CsvIsShown", Head("text/csv", csv.size()) + csv, nullptr, 0, csv, {"Name|Last", "goog|16.34"}},
        {"HtmlPageIsRefused", Head("text/html", html.size()) + html, nullptr, -1, html, {}},
        {"HtmlWithParametersInCapitalsIsRefused", Head("TEXT/HTML; charset=UTF-8", html.size()) + html, nullptr, -1,
         html, {}},
        {"XhtmlPageIsRefused", Head("application/xhtml+xml", xhtml.size()) + xhtml, nullptr, -1, xhtml, {}},
        {"HtmlPageAsPlainTextIsRefused", Head("text/plain", doctype.size()) + doctype, nullptr, -1, doctype, {}},
        {"XhtmlPageAsPlainTextIsRefused", Head("text/plain", xhtml.size()) + xhtml, nullptr, -1, xhtml, {}},
        {"PageOpeningWithACommentIsRefused", Head("text/plain", commented.size()) + commented, nullptr, -1, commented,
         {}},
        {"HtmlPageWithoutTypeIsRefused",
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bare.size()) + "\r\n\r\n" + bare, nullptr, -1, bare, {}},
        {"HtmlPageAsCsvIsRefused", Head("text/csv", html.size()) + html, nullptr, -1, html, {}},
        {"TableWithAnAngledFirstCellIsShown", Head("text/plain", angled.size()) + angled, nullptr, 0, angled,
         {"<b>Name</b>|Last", "goog|16.34"}},
        {"GzipBodyIsStoredPlain", Head("text/csv", packed.size(), "Content-Encoding: gzip\r\n") + packed, nullptr, 0,
         csv, {"Name|Last", "goog|16.34"}},
        {"AnswerAtTheCapIsKept", Head("text/csv", csv.size()) + csv, "21", 0, csv, {"Name|Last", "goog|16.34"}},
        {"DeclaredLengthOverTheCapIsRefused", Head("text/csv", over.size()) + over, "1000", -1, "", {}},
        {"UndeclaredLengthOverTheCapIsCut",
         "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nConnection: close\r\n\r\n" + over, "1000", -1,
         std::string(1000, 'b'), {}},
        {"PackedAnswerOverTheCapWhenUnpackedIsCut",
         Head("text/csv", packedBig.size(), "Content-Encoding: gzip\r\n") + packedBig, "1000", -1, big.substr(0, 1000),
         {}},
    };
}

class QuoteAnswer : public QuoteTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(QuoteAnswer, IsKeptAndShownOrRefused)
{
    const AnswerCase &c = GetParam();
    ShowOtherTable();
    std::vector<std::string> rowsBefore = ShownRows();
    RawServer server(c.reply, RawServer::Close);
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    // Null leaves the setting alone, so the case runs without a cap of its own.
    if (c.maxBytes != nullptr)
        setenv("TICKERLENS_QUOTE_MAX_BYTES", c.maxBytes, 1);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(FetchQuotes(), c.result);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.result == 0 ? "" : Message);
    std::string stored = QuoteFileBytes();
    // How much was written before the cut is not fixed, so any beginning of the expected bytes
    // will do. Where the expected text is empty, the size check demands an empty file.
    if (c.maxBytes != nullptr && c.result != 0) {
        EXPECT_LE(stored.size(), c.stored.size());
        EXPECT_EQ(stored, c.stored.substr(0, stored.size())) << "only the answer's own first bytes";
    } else {
        EXPECT_EQ(stored, c.stored);
    }
    // A refused answer must leave the earlier table in place, which is why the case has no rows to
    // list.
    EXPECT_EQ(ShownRows(), c.shown.empty() ? rowsBefore : c.shown);
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuoteAnswer, ::testing::ValuesIn(AnswerCases()),
                         [](const ::testing::TestParamInfo<AnswerCase> &caseInfo) { return caseInfo.param.name; });

// Whatever happens to the transfer, the application falls asleep once and
// wakes again.
struct BusyCase {
    const char *name;
    // Picks the address once both servers exist, as their ports are not known when the table is
    // built.
    std::string (*host)(HttpServer &served, RefusingPort &refusing);
    int status; // what the served host answers
    const char *contentType;
    LONG result;
};

void PrintTo(const BusyCase &c, std::ostream *out) { *out << c.name; }

// NotFound shows that an HTTP error comes back as its own status, not as -1. BadHostSetting adds a
// path to a working address, so it fails on the setting itself, and even then the sleep and wake
// must come as a pair.
const BusyCase BusyCases[] = {
    {"Answered", [](HttpServer &s, RefusingPort &) { return s.HostAndPort(); }, 200, "text/csv", 0},
    {"NotFound", [](HttpServer &s, RefusingPort &) { return s.HostAndPort(); }, 404, "text/csv", 404},
    {"HtmlPage", [](HttpServer &s, RefusingPort &) { return s.HostAndPort(); }, 200, "text/html", -1},
    {"Refused", [](HttpServer &, RefusingPort &r) { return r.HostAndPort(); }, 200, "text/csv", -1},
    {"BadHostSetting", [](HttpServer &s, RefusingPort &) { return s.HostAndPort() + "/x"; }, 200, "text/csv", -1},
};

class QuoteBusy : public QuoteTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(QuoteBusy, SleepsOnceAndWakes)
{
    HttpServer served;
    served.Answer(GetParam().status, "Name\nx\n", "", GetParam().contentType);
    RefusingPort refusing;
    setenv("TICKERLENS_QUOTE_HOST", GetParam().host(served, refusing).c_str(), 1);
    WatchingView view;

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(FetchQuotes(), GetParam().result);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(view.sleepStates, (std::vector<IPTR>{TRUE, FALSE}));
    // Starts as 1 so that the check fails if GetAttr leaves it unwritten.
    IPTR sleeping = 1;
    GetAttr(MUIA_Application_Sleep, App, &sleeping);
    EXPECT_FALSE(sleeping);
}

INSTANTIATE_TEST_SUITE_P(Transfers, QuoteBusy, ::testing::ValuesIn(BusyCases),
                         [](const ::testing::TestParamInfo<BusyCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(QuoteDownload, ConsoleShowsTheErrorUntilAQuoteIsShown)
{
    RefusingPort refusing;
    HttpServer served;
    served.Answer(200, "Name\nx\n");
    // One view watches both downloads, so its first line belongs to the refused one and its last
    // to the one that succeeds.
    WatchingView view;
    ::testing::internal::CaptureStdout();

    setenv("TICKERLENS_QUOTE_HOST", refusing.HostAndPort().c_str(), 1);
    EXPECT_EQ(FetchQuotes(), -1);
    EXPECT_EQ(LastLine(view), "Error connecting... no quote service at " + refusing.HostAndPort() +
                                  " (connection refused)");
    EXPECT_EQ(view.consoleLines.front(), "Connecting to " + refusing.HostAndPort() + "...");

    setenv("TICKERLENS_QUOTE_HOST", served.HostAndPort().c_str(), 1);
    EXPECT_EQ(FetchQuotes(), 0);
    // The count of rows takes the place of the earlier error, which must not outlast a good
    // answer.
    EXPECT_TRUE(IsRowsLine(LastLine(view), "1 row")) << LastLine(view);
    EXPECT_EQ(ConsoleLine(), LastLine(view));
    // The capture spans both calls, so the message appearing once means the second download
    // printed nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), Message);
}

// The share done shows when the answer says its length, the bytes alone
// otherwise. Each byte goes out once the line shows those before it.
TEST_F(QuoteDownload, ConsoleShowsTheBytesAsTheyArrive)
{
    const std::string body = "Name\n12345\n"; // 11 bytes
    struct {
        const char *name;
        std::string head;
        // The heading line takes 5 of the 11 bytes, and 500 / 11 is 45.45, shown as 45%.
        std::string line; // one line that must have been shown
    } cases[] = {
        {"LengthKnown", Head("text/csv", body.size()), "Receiving quotes: 5 of 11 bytes (45%)"},
        {"LengthUnknown", "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nConnection: close\r\n\r\n",
         "Receiving quotes: 5 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.head, RawServer::Paced, body);
        setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
        WatchingView view;
        size_t released = 0;
        view.onPump = [&](int) {
            // The space after the number keeps 1 from matching 11. The first byte goes out only
            // after a line with 0 has been shown, and the sixth only after a line with 5, so the
            // line looked for below cannot be skipped.
            bool shown = LastLine(view).find("quotes: " + std::to_string(released) + " ") != std::string::npos;
            if (shown && released < body.size()) {
                server.Release();
                released++;
            }
        };
        EXPECT_EQ(FetchQuotes(), 0);
        EXPECT_NE(std::find(view.consoleLines.begin(), view.consoleLines.end(), c.line), view.consoleLines.end())
            << ::testing::PrintToString(view.consoleLines);
        EXPECT_TRUE(IsRowsLine(LastLine(view), "1 row")) << LastLine(view);
        EXPECT_EQ(QuoteFileBytes(), body);
    }
}

// Another download holds the lock: this one waits, painted and cancellable,
// without touching the quote file, and runs once the lock is let go.
struct LockCase {
    const char *name;
    const char *maxSeconds;  // TICKERLENS_QUOTE_MAX_SECONDS, or null
    // In the case with a cap neither action is taken, and the wait has to end by itself.
    bool escapeWhileWaiting; // else the other download ends at the fifth pump (never, with a cap)
    LONG result;
};

void PrintTo(const LockCase &c, std::ostream *out) { *out << c.name; }

const LockCase LockCases[] = {
    {"RunsOnceTheOtherEnds", nullptr, false, 0},
    {"EscapeCancelsTheWait", nullptr, true, -1},
    {"WaitEndsAtTheTimeCap", "600ms", false, -1},
};

class QuoteLock : public QuoteTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(QuoteLock, WaitsForTheOtherDownload)
{
    const LockCase &c = GetParam();
    HttpServer server;
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    server.Answer(200, "Earlier\nanswer\n");
    // This first download leaves a known quote file to compare with, and also the lock file, which
    // the open below does not create.
    ASSERT_EQ(FetchQuotes(), 0);
    server.Answer(200, "Later\nanswer\n");
    if (c.maxSeconds != nullptr)
        setenv("TICKERLENS_QUOTE_MAX_SECONDS", c.maxSeconds, 1);

    int other = open(platform::MapPath("ram:stockquote.csv.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // A flock belongs to the open file and not to the process, so this descriptor shuts out
    // FetchQuotes in the same process just as another program would. LOCK_NB makes a lock that is
    // still held fail the test instead of hanging it.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "the earlier download let go of it";
    WatchingView view;
    view.onPump = [&](int pumps) {
        if (pumps != 5)
            return;
        EXPECT_EQ(LastLine(view), "Waiting for another download to end...");
        // The one request is that of the earlier download; a waiting download must not have sent
        // its own.
        EXPECT_EQ(server.RequestLines().size(), 1u);
        EXPECT_EQ(QuoteFileBytes(), "Earlier\nanswer\n");
        // Closing the only descriptor lets go of the lock, and the -1 set with it keeps the end of
        // the test from closing the same number again.
        if (c.escapeWhileWaiting)
            Input_Key(MainWindow, INPUTKEY_ESCAPE, 0);
        else if (c.maxSeconds == nullptr)
            close(other), other = -1;
    };

    double seconds = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(TimedFetch(seconds), c.result);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.result == 0 ? "" : Message);
    EXPECT_LT(seconds, WatchdogSeconds);
    EXPECT_GE(view.pumps, 5);
    // The earlier download accounts for one request, and a second is sent only if the wait ended
    // with the lock obtained.
    EXPECT_EQ(server.RequestLines().size(), c.result == 0 ? 2u : 1u);
    EXPECT_EQ(QuoteFileBytes(), c.result == 0 ? "Later\nanswer\n" : "Earlier\nanswer\n");
    if (other >= 0)
        close(other);
}

INSTANTIATE_TEST_SUITE_P(Held, QuoteLock, ::testing::ValuesIn(LockCases),
                         [](const ::testing::TestParamInfo<LockCase> &caseInfo) { return caseInfo.param.name; });

// Something other than a plain file of ours at the quote file's place: the
// download fails at once with the message and sends nothing. The watchdog
// frees a download hung on a FIFO by opening its other end.
struct PlaceCase {
    const char *name;
    // It gets the path of the quote file and a folder for anything else it needs, and leaves the
    // reason for a failure in errno.
    bool (*plant)(const std::string &place, const std::string &folder); // false: cannot be made here
};

void PrintTo(const PlaceCase &c, std::ostream *out) { *out << c.name; }

const PlaceCase PlaceCases[] = {
    {"Fifo", [](const std::string &place, const std::string &) { return mkfifo(place.c_str(), 0600) == 0; }},
    {"Device",
     [](const std::string &place, const std::string &) {
         return mknod(place.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
     }},
    {"LinkToAFileElsewhere",
     [](const std::string &place, const std::string &folder) {
         // The link leads to an existing plain file, so only the link itself can be the ground for
         // refusing.
         std::string target = folder + "/elsewhere.csv";
         FILE *file = fopen(target.c_str(), "w");
         if (file != nullptr)
             fclose(file);
         return symlink(target.c_str(), place.c_str()) == 0;
     }},
    {"FolderOthersMayWriteInto",
     [](const std::string &place, const std::string &) {
         // Nothing is planted at the quote file's place here; the mode of the folder around it
         // must be enough to stop the download.
         std::string ram = place.substr(0, place.rfind('/'));
         return chmod(ram.c_str(), 0777) == 0;
     }},
};

class QuotePlace : public QuoteTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(QuotePlace, FailsAtOnce)
{
    HttpServer server;
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    std::string place = platform::MapPath(QuoteFilePath);
    ASSERT_FALSE(place.empty());
    if (!GetParam().plant(place, folder)) {
        // Making a device node needs a privilege that ordinary users lack, so this error skips the
        // case, while any other one fails it.
        if (errno == EPERM)
            GTEST_SKIP() << "making devices takes a privilege this run lacks";
        FAIL() << strerror(errno);
    }

    ::testing::internal::CaptureStdout();
    // The call runs in a thread of its own so that this one can stop waiting; a direct call that
    // hung would hang the whole run.
    auto fetching = std::async(std::launch::async, [] { return FetchQuotes(); });
    if (fetching.wait_for(std::chrono::duration<double>(WatchdogSeconds)) != std::future_status::ready) {
        ADD_FAILURE() << "the download hung";
        // Opened for reading and writing, the descriptor serves as whichever end the download is
        // waiting for, and it stays open until the download has returned.
        int release = open(place.c_str(), O_RDWR | O_NONBLOCK);
        fetching.wait();
        close(release);
    }
    EXPECT_EQ(fetching.get(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), Message);
    // The place has to be checked before anything is sent, as a request here would mean the check
    // came too late.
    EXPECT_TRUE(server.RequestLines().empty());
    // Takes back the 0777 that the folder case set, leaving the folder to its owner.
    chmod(place.substr(0, place.rfind('/')).c_str(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Planted, QuotePlace, ::testing::ValuesIn(PlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase> &caseInfo) { return caseInfo.param.name; });

// fetch_probe started with its standard error piped back.
struct Probe {
    // The -1 in both fields stands for nothing started, and FinishProbe then skips the matching
    // steps.
    pid_t pid = -1;
    int output = -1;
};

Probe StartProbe(const std::string &symbols)
{
    Probe probe;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return probe;
    std::string path = FETCH_PROBE_PATH;
    // A copy, because argv wants writable characters and the parameter is const.
    std::string argument = symbols;
    char *argv[] = {path.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the write end as its standard error and closes the read end, which belongs to
    // this process.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // After a failed start the content of pid is not defined, so it is put back to -1 to keep
    // FinishProbe from waiting for or killing some other process.
    if (posix_spawn(&probe.pid, argv[0], &actions, nullptr, argv, environ) != 0)
        probe.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, reading would never reach the end of the output; a
    // probe started later would also inherit it.
    close(pipeEnds[1]);
    probe.output = pipeEnds[0];
    return probe;
}

// What the probe printed; it is killed when it has not ended within `seconds`.
std::string FinishProbe(Probe &probe, double seconds)
{
    std::string output;
    char buffer[4096];
    // One deadline covers both reading the output and waiting for the exit, so the two together
    // stay within the given seconds.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (probe.output >= 0 && std::chrono::steady_clock::now() < end) {
        pollfd reading{probe.output, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at the deadline again even when the probe
        // prints nothing.
        if (poll(&reading, 1, 100) <= 0)
            continue;
        ssize_t got = read(probe.output, buffer, sizeof buffer);
        // Zero means that the last write end is closed, normally because the probe has ended; a
        // negative result is an error.
        if (got <= 0)
            break;
        output.append(buffer, static_cast<size_t>(got));
    }
    if (probe.output >= 0)
        close(probe.output);
    int status = 0;
    bool ended = false;
    // The end of the output may come just before the exit, so the probe is asked for every 10 ms.
    // The check for its exit stands before the one for the time, so even with the deadline past it
    // is asked once.
    while (probe.pid > 0 && !(ended = waitpid(probe.pid, &status, WNOHANG) == probe.pid) &&
           std::chrono::steady_clock::now() < end)
        usleep(10000);
    if (probe.pid > 0 && !ended) {
        // The second wait collects the killed process so that no zombie remains, and the added
        // word makes the comparison of the output fail visibly.
        kill(probe.pid, SIGKILL);
        waitpid(probe.pid, &status, 0);
        output += "(killed)";
    }
    return output;
}

std::string ExpectedOutput(const std::string &symbols, int rows)
{
    std::string out = "0\nSymbol|Row\n";
    for (int k = 1; k <= rows; k++)
        out += symbols + "|" + std::to_string(k) + "\n";
    return out;
}

// The first program's answer comes slowly; the second starts meanwhile,
// waits for the first to show its table and only then sends its request.
TEST_F(QuoteDownload, TwoProgramsAtOnceEachShowTheirOwnAnswer)
{
    const int rows = 60; // 1.2 s for the slow answer
    EchoServer server("first", rows);
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);

    Probe first = StartProbe("first");
    // The second probe may start only once the first one's request has arrived; otherwise either
    // could get the lock first and the expected order would be chance.
    ASSERT_TRUE(server.WaitForVisit("first", WatchdogSeconds));
    Probe second = StartProbe("second");
    // The second probe runs on while this waits for the first, and its short output stays in the
    // pipe until it is read.
    std::string firstOutput = FinishProbe(first, WatchdogSeconds);
    std::string secondOutput = FinishProbe(second, WatchdogSeconds);

    EXPECT_EQ(firstOutput, ExpectedOutput("first", rows));
    EXPECT_EQ(secondOutput, ExpectedOutput("second", rows));
    // The second download ran last, so the shared quote file holds its answer, while the outputs
    // above show that the first program still displayed its own.
    EXPECT_EQ(QuoteFileBytes(), EchoServer::Body("second", rows));
    std::vector<EchoServer::Visit> visits = server.Visits();
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0].symbols, "first");
    // Makes sure that the first answer's end was recorded, as the comparison after it would mean
    // nothing against zero.
    EXPECT_GT(visits[0].answered, 0);
    EXPECT_GE(visits[1].arrived, visits[0].answered) << "the second request went out during the first answer";
}

} // namespace
