// FetchQuotes against real servers on 127.0.0.1: the request it sends, what
// it keeps of each kind of answer, and that failures leave the table alone,
// report on standard output and never leave the quote file open.
#include "harness.h"

#include <ixemul/stdio.h>
#include <mui/NList_mcc.h>
#include <platform/volumes.h>
#include <quotes/quotes.h>
#include <table/table.h>
#include <state/state.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each failing case compares captured standard output with this text for equality, so an extra
// line printed during the fetch fails the test as well.
const char Message[] = "Error connecting...\n";

// The target is the path and query written out by hand, not computed, so an encoding mistake
// cannot slip into the expectation too.
struct RequestCase {
    const char *name;
    const char *symbols;
    const char *tags;
    const char *target;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints the parameter;
// without it a failure would show the struct as raw bytes.
void PrintTo(const RequestCase &c, std::ostream *out) { *out << c.name << " s=[" << c.symbols << "] f=[" << c.tags << "]"; }

// Plus separates symbols and must arrive as it is, which is why a space has to become %20. The
// other cases would damage the query if sent raw: "a&f=x" would start a second f parameter, and
// everything from the "#" in "l1#n" would be dropped as a fragment. Encoding works on bytes, so
// the two UTF-8 bytes of the letter in "m\xc3\xbcnchen" become %C3%BC.
const RequestCase RequestCases[] = {
    {"FieldHelpExamples", "goog+csco.F+bp", "xnsd1t1cl1", "/d/quotes.csv?s=goog+csco.F+bp&f=xnsd1t1cl1"},
    {"BothEmpty", "", "", "/d/quotes.csv?s=&f="},
    {"AmpersandAndEquals", "a&f=x", "l1", "/d/quotes.csv?s=a%26f%3Dx&f=l1"},
    {"HashInTags", "goog", "l1#n", "/d/quotes.csv?s=goog&f=l1%23n"},
    {"Spaces", "goog csco", "s n", "/d/quotes.csv?s=goog%20csco&f=s%20n"},
    {"NonAscii", "m\xc3\xbcnchen.DE", "n", "/d/quotes.csv?s=m%C3%BCnchen.DE&f=n"},
    {"PercentSign", "50%", "p2", "/d/quotes.csv?s=50%25&f=p2"},
    {"IndexAndCurrencyPair", "^GSPC+EURUSD=X+BRK-B", "l1", "/d/quotes.csv?s=%5EGSPC+EURUSD%3DX+BRK-B&f=l1"},
    {"EmptyPiecesBetweenPlusSigns", "+a++b+", "+", "/d/quotes.csv?s=+a++b+&f=+"},
};

// The fixture supplies a fresh folder and object tree for each case; the parameter supplies the
// fields and the expected target.
class QuoteRequest : public QuoteTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(QuoteRequest, SendsEachFieldEncodedExceptPlus)
{
    HttpServer server;
    server.Answer(200, "Name\nx\n");
    // The host can be set only once the server exists, because its port is chosen while it is
    // constructed.
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    SetFields(GetParam().symbols, GetParam().tags);

    EXPECT_EQ(FetchQuotes(), 0);
    std::vector<std::string> lines = server.RequestLines();
    // This has to be an assertion that stops the test, since the next line reads the first
    // element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("GET ") + GetParam().target + " HTTP/1.1");
}

// The case name becomes the end of the test name, as in
// Fields/QuoteRequest.SendsEachFieldEncodedExceptPlus/Spaces. GoogleTest therefore needs the names
// to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Fields, QuoteRequest, ::testing::ValuesIn(RequestCases),
                         [](const ::testing::TestParamInfo<RequestCase> &caseInfo) { return caseInfo.param.name; });

using QuoteFetch = QuoteTest;

// Well past the 1024 bytes a fixed request buffer would hold.
TEST_F(QuoteFetch, LongFieldsGoOutWhole)
{
    HttpServer server;
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    std::string symbols;
    // The names take 10*4 + 90*5 + 300*6 = 2290 characters and the separators 399, so the symbols
    // alone come to 2689.
    for (int i = 0; i < 400; i++)
        symbols += (i ? "+" : "") + std::string("sym") + std::to_string(i);
    // The tags pass 1024 on their own too, so a limit on either field would show.
    std::string tags(1500, 'a');
    SetFields(symbols.c_str(), tags.c_str());

    EXPECT_EQ(FetchQuotes(), 0);
    std::vector<std::string> lines = server.RequestLines();
    ASSERT_EQ(lines.size(), 1u);
    // Neither field holds a character that needs encoding, so the plain text can be compared
    // directly.
    EXPECT_EQ(lines[0], "GET /d/quotes.csv?s=" + symbols + "&f=" + tags + " HTTP/1.1");
}

TEST_F(QuoteFetch, AnswerIsStoredByteForByteAndShown)
{
    // The body mixes a CRLF line with LF lines and has a comma inside quotes, so a conversion of
    // line ends or a naive rewrite would change the stored bytes.
    const std::string body = "Name,Last,Change\r\n\"Goog, Inc.\",16.34,+0.24\n\"BP\",7.77,-0.02\n";
    HttpServer server;
    server.Answer(200, body);
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    SetFields("goog+bp", "nl1c1");

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(FetchQuotes(), 0);
    ixemul_printf("still the console\n"); // standard output was never pointed elsewhere
    fflush(stdout);
    // Equality also shows that a successful fetch prints nothing of its own.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "still the console\n");

    EXPECT_EQ(QuoteFileBytes(), body);
    EXPECT_EQ(Title(), "Tickerlens - ram:stockquote.csv");
    // The carriage return stays in the last cell of the first row, and the quoted comma does not
    // split "Goog, Inc.".
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"Name|Last|Change\r", "\"Goog, Inc.\"|16.34|+0.24", "\"BP\"|7.77|-0.02"}));
}

TEST_F(QuoteFetch, EmptyAnswerLeavesEmptyFileThatIsShown)
{
    // With another table on show first, zero entries at the end mean that the list was cleared,
    // not that it had been empty all along.
    ShowOtherTable();
    HttpServer server;
    server.Answer(200, "");
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);

    EXPECT_EQ(FetchQuotes(), 0);
    // A missing file also reads as an empty string, so only this flag tells the two apart.
    bool exists = false;
    EXPECT_EQ(QuoteFileBytes(&exists), "");
    EXPECT_TRUE(exists);
    EXPECT_EQ(Title(), "Tickerlens - ram:stockquote.csv");
    // Starting at 1 keeps an attribute that was never filled in from passing as an empty list.
    IPTR entries = 1;
    GetAttr(MUIA_NList_Entries, QuoteList, &entries);
    EXPECT_EQ(entries, 0u);
}

TEST_F(QuoteFetch, TwoDownloadsInARowBothShow)
{
    HttpServer server;
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    server.Answer(200, "First\n1\n2\n");
    EXPECT_EQ(FetchQuotes(), 0);
    // The second body is 9 bytes and the first 10, so a file that was overwritten but not cut to
    // length would keep one old byte at its end.
    server.Answer(200, "Second\n3\n");
    EXPECT_EQ(FetchQuotes(), 0);

    EXPECT_EQ(server.RequestLines().size(), 2u);
    EXPECT_EQ(QuoteFileBytes(), "Second\n3\n");
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"Second", "3"}));
}

// An HTTP answer other than 200: its status comes back, its body is kept
// without the message, and neither the list nor the title changes.
struct StatusCase {
    const char *name;
    int status;
    const char *body;
    // An empty location means that the server sends no Location header.
    const char *location;
};

void PrintTo(const StatusCase &c, std::ostream *out) { *out << c.name << " (" << c.status << ")"; }

// A followed redirect shows in either case: "/elsewhere" would add a second request line on the
// same server, and the absolute address would replace the 302 with the outcome of another
// connection.
const StatusCase StatusCases[] = {
    {"NotFound", 404, "<html>no such quote</html>\n", ""},
    {"ServerError", 500, "down\n", ""},
    {"MovedIsNotFollowed", 301, "moved\n", "/elsewhere"},
    {"FoundIsNotFollowed", 302, "", "http://127.0.0.1:1/d/quotes.csv"},
};

class QuoteStatus : public QuoteTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(QuoteStatus, ReturnsStatusKeepsBodyAndLeavesTable)
{
    ShowOtherTable();
    // Rows and title are taken after the other table is shown and before the fetch, so they are
    // what a failure must leave in place.
    std::vector<std::string> rowsBefore = ShownRows();
    std::string titleBefore = Title();
    HttpServer server;
    server.Answer(GetParam().status, GetParam().body, GetParam().location);
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    SetFields("goog", "l1");

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(FetchQuotes(), GetParam().status);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), Message);

    // Exactly one line may be there; a retry or a followed redirect would add another.
    EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /d/quotes.csv?s=goog&f=l1 HTTP/1.1"}));
    EXPECT_EQ(QuoteFileBytes(), GetParam().body);
    EXPECT_EQ(Title(), titleBefore);
    EXPECT_EQ(ShownRows(), rowsBefore);
    // The removal has to succeed, which is how these tests check that the fetch did not keep the
    // file open.
    EXPECT_EQ(ixemul_remove("ram:stockquote.csv"), 0);
    EXPECT_FALSE(QuoteFileExists());
}

INSTANTIATE_TEST_SUITE_P(Answers, QuoteStatus, ::testing::ValuesIn(StatusCases),
                         [](const ::testing::TestParamInfo<StatusCase> &caseInfo) { return caseInfo.param.name; });

// Transfers that fail: -1, the message on standard output, only the bytes
// that arrived in the quote file, the table left alone, the file closed.
struct BrokenCase {
    const char *name;
    const char *reply;      // what the raw server sends before it closes or stalls
    // Close ends the connection after the reply; Stall keeps it open and silent, so only the
    // client's time limit can end the transfer.
    RawServer::Then then;
    const char *stored;     // the quote file afterwards
};

void PrintTo(const BrokenCase &c, std::ostream *out) { *out << c.name; }

// Both replies with a body promise 100 bytes and deliver fewer, 16 in DroppedMidBody and 8 in
// StallsMidBody. The status is already 200 by then, so the failure has to come from the transfer
// and not from the status.
const BrokenCase BrokenCases[] = {
    {"DroppedMidBody", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Type: text/csv\r\n\r\nName,Last\ngoog,1",
     RawServer::Close, "Name,Last\ngoog,1"},
    {"ClosedBeforeAnswer", "", RawServer::Close, ""},
    {"StallsBeforeAnswer", "", RawServer::Stall, ""},
    {"StallsMidBody", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nName\ngoo", RawServer::Stall, "Name\ngoo"},
};

class QuoteBroken : public QuoteTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(QuoteBroken, FailsWithMessageAndKeepsWhatArrived)
{
    ShowOtherTable();
    std::vector<std::string> rowsBefore = ShownRows();
    std::string titleBefore = Title();
    RawServer server(GetParam().reply, GetParam().then);
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    // Short, but long enough that the server's reply always comes first where it sends one.
    setenv("TICKERLENS_QUOTE_TIMEOUT", "500ms", 1);

    // The clock starts before the fetch and is read before ClientHungUp, so the server's own
    // waiting does not count towards the limit.
    auto started = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(FetchQuotes(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), Message);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Only a stalling server records how the connection ended; after Close there is nothing to
    // wait for.
    if (GetParam().then == RawServer::Stall) {
        EXPECT_TRUE(server.ClientHungUp()) << "the stalled transfer was not given up";
        // The limit counts from the last byte: an average over the last seconds
        // would let a few bytes hold it off for several seconds.
        EXPECT_LT(seconds, 2.5) << "a stall limit of 500 ms";
    }
    EXPECT_EQ(QuoteFileBytes(), GetParam().stored);
    EXPECT_EQ(Title(), titleBefore);
    EXPECT_EQ(ShownRows(), rowsBefore);
    EXPECT_EQ(ixemul_remove("ram:stockquote.csv"), 0);
}

// The quote file's place is taken by a folder: nothing can be stored, so
// nothing is asked for.
TEST_F(QuoteFetch, QuoteFileThatCannotBeWrittenFails)
{
    HttpServer server;
    setenv("TICKERLENS_QUOTE_HOST", server.HostAndPort().c_str(), 1);
    ASSERT_TRUE(std::filesystem::create_directories(platform::MapPath("ram:stockquote.csv")));

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(FetchQuotes(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), Message);
    // The server is up and would have recorded a request, so an empty list means that the fetch
    // stopped before connecting.
    EXPECT_TRUE(server.RequestLines().empty());
    // No table has been shown in this test, so the title must still be the one used without a
    // file.
    EXPECT_EQ(Title(), NoFileTitle);
}

INSTANTIATE_TEST_SUITE_P(Transfers, QuoteBroken, ::testing::ValuesIn(BrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(QuoteFetch, UnreachableHostsFailAndEmptyTheQuoteFile)
{
    // A successful fetch first puts bytes in the file and rows in the list, so the checks below
    // can tell an emptied file from one never written.
    HttpServer earlier;
    earlier.Answer(200, "Earlier\nanswer\n");
    setenv("TICKERLENS_QUOTE_HOST", earlier.HostAndPort().c_str(), 1);
    ASSERT_EQ(FetchQuotes(), 0);

    RefusingPort refusing;
    setenv("TICKERLENS_QUOTE_TIMEOUT", "5", 1);
    // The two hosts fail at different stages: the first when connecting, the second at name
    // lookup, because the .invalid domain is reserved and never resolves.
    for (std::string host : {refusing.HostAndPort(), std::string("quotes.tickerlens.invalid")}) {
        SCOPED_TRACE(host);
        setenv("TICKERLENS_QUOTE_HOST", host.c_str(), 1);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(FetchQuotes(), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), Message);
        bool exists = false;
        EXPECT_EQ(QuoteFileBytes(&exists), ""); // the earlier answer is gone, the message is not in it
        EXPECT_TRUE(exists);
        // File and list part ways here: the file is emptied, while the rows of the last good
        // answer stay on show.
        EXPECT_EQ(ShownRows(), (std::vector<std::string>{"Earlier", "answer"}));
    }
    EXPECT_EQ(ixemul_remove("ram:stockquote.csv"), 0);
}

// The host setting becomes part of the URL; only a host with a port passes.
// Each bad value is built around a real server, so a value let through would
// be seen arriving there.
TEST_F(QuoteFetch, HostSettingOtherThanHostAndPortIsRefused)
{
    HttpServer server;
    const std::string at = server.HostAndPort();
    // Several of these would still reach the server if pasted into a URL. With "/d/other.csv?x="
    // the real path would become the value of x, "user@" would pass as a login, and "#" would cut
    // off all that follows. Four zeros after the port take it past 65535, as 8080 would become
    // 80800000.
    const std::string bad[] = {at + "/d/other.csv?x=", "user@" + at, at + "?s=", at + "#", at + " ", " " + at,
                               "127.0.0.1:" + std::to_string(server.port) + "0000", "127.0.0.1:0", "127.0.0.1:",
                               ":" + std::to_string(server.port), "[::1", "-" + at, "http://" + at};
    for (const std::string &host : bad) {
        SCOPED_TRACE("TICKERLENS_QUOTE_HOST=[" + host + "]");
        setenv("TICKERLENS_QUOTE_HOST", host.c_str(), 1);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(FetchQuotes(), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), Message);
    }
    // One check after the loop covers all the values, since a request from any of them would still
    // be in the list.
    EXPECT_TRUE(server.RequestLines().empty());
    // The refusal must also come before the quote file is created.
    EXPECT_FALSE(QuoteFileExists());

    // The counter-check: the same server answers as soon as the setting is a plain name and port,
    // so the refusals above were not caused by a dead server.
    setenv("TICKERLENS_QUOTE_HOST", ("localhost:" + std::to_string(server.port)).c_str(), 1);
    EXPECT_EQ(FetchQuotes(), 0);
    EXPECT_EQ(server.RequestLines().size(), 1u);
}

TEST_F(QuoteFetch, QuoteServerAnswerShowsAsTable)
{
    QuoteServerProcess quoteServer;
    ASSERT_GT(quoteServer.port, 0);
    setenv("TICKERLENS_QUOTE_HOST", quoteServer.HostAndPort().c_str(), 1);
    SetFields("goog+csco.F+bp", "xnsd1t1cl1");

    ASSERT_EQ(FetchQuotes(), 0);
    std::vector<std::string> rows = ShownRows();
    // One heading row and one row for each of the three symbols; the checks below index up to 3.
    ASSERT_EQ(rows.size(), 4u);
    // The tags split into x, n, s, d1, t1, c and l1, which gives these seven headings in the same
    // order.
    EXPECT_EQ(rows[0], "Stock Exchange|Name|Symbol|Last Trade Date|Last Trade Time|Change & Percent Change|"
                       "Last Trade (Price Only)");
    // The bars on both sides make this match a whole cell, quotes included, and not part of a
    // company name.
    EXPECT_NE(rows[1].find("|\"GOOG\"|"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("\"Frankfurt\"|"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find("|\"BP\"|"), std::string::npos) << rows[3];
    EXPECT_EQ(quoteServer.Stop(), 0);
}

} // namespace
