// The local quote service: its model (the tag table against the help table,
// the splitting of codes, figures that agree with each other) and the real
// program over HTTP (title row, --no-title, 404, a clean stop).
#include "harness.h"

#include <quotes_model.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using quoteserver::QuoteAnswer;

// Cells of one answer line; the service's texts hold no commas of their own.
std::vector<std::string> Cells(const std::string &line)
{
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ','))
        cells.push_back(cell);
    if (!line.empty() && line.back() == ',')
        cells.push_back("");
    return cells;
}

std::vector<std::string> Lines(const std::string &answer)
{
    std::vector<std::string> lines;
    std::stringstream in(answer);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string Join(const std::vector<std::string> &parts)
{
    std::string joined;
    for (const std::string &part : parts)
        joined += (joined.empty() ? "" : " ") + part;
    return joined;
}

TEST(QuoteModel, SplitsTagCodesIntoLetterAndDigit)
{
    struct {
        const char *codes, *split;
    } cases[] = {
        {"xnsd1t1cl1", "x n s d1 t1 c l1"},
        {"l1l", "l1 l"},
        {"a2a5b6", "a2 a5 b6"},
        {"", ""},
        {"s12", "s1 2"}, // a second digit is a code of its own, and unknown
    };
    for (const auto &c : cases)
        EXPECT_EQ(Join(quoteserver::SplitTagCodes(c.codes)), c.split) << "codes: " << c.codes;
}

// Every code of the help table is one the service knows, under the same name,
// and the service knows no code the help table leaves out.
TEST(QuoteModel, TagTableMatchesHelpTable)
{
    std::ifstream file(TICKERLENS_SOURCE_DIR "/data/yahootags.csv");
    ASSERT_TRUE(file.is_open());
    std::string line;
    std::getline(file, line);
    std::map<std::string, std::string> helpNames;
    while (std::getline(file, line)) {
        std::vector<std::string> cells = Cells(line);
        ASSERT_GE(cells.size(), 2u) << line;
        helpNames[cells[0]] = cells[1];
    }
    std::map<std::string, std::string> served;
    for (const quoteserver::TagName &tag : quoteserver::KnownTags())
        served[tag.code] = tag.name;
    EXPECT_EQ(served, helpNames);

    std::string allCodes;
    for (const auto &[code, name] : helpNames)
        allCodes += code;
    std::vector<std::string> lines = Lines(QuoteAnswer("goog", allCodes, 20000, true));
    ASSERT_EQ(lines.size(), 2u);
    std::vector<std::string> title = Cells(lines[0]);
    ASSERT_EQ(title.size(), helpNames.size());
    size_t i = 0;
    for (const auto &[code, name] : helpNames)
        EXPECT_EQ(title[i++], name) << "code " << code;
}

// A quoted text without commas or quotes inside.
bool IsText(const std::string &cell)
{
    return cell.size() >= 2 && cell.front() == '"' && cell.back() == '"' &&
           cell.find_first_of("\",", 1) == cell.size() - 1;
}

// An optional sign, digits, optional decimals, and B or M for large amounts.
bool IsNumber(const std::string &cell)
{
    size_t i = cell.size() > 0 && (cell[0] == '+' || cell[0] == '-') ? 1 : 0;
    size_t digits = 0, point = 0;
    for (; i < cell.size(); i++) {
        if (isdigit((unsigned char)cell[i]))
            digits++;
        else if (cell[i] == '.' && point++ == 0 && digits > 0)
            continue;
        else if ((cell[i] == 'B' || cell[i] == 'M') && i + 1 == cell.size())
            break;
        else
            return false;
    }
    return digits > 0 && cell.back() != '.';
}

// Texts come quoted, numbers bare (an optional sign, decimals, a B or M),
// unknown values as N/A, one field per code.
TEST(QuoteModel, EveryFieldIsTextNumberOrNotAvailable)
{
    std::string allCodes;
    for (const quoteserver::TagName &tag : quoteserver::KnownTags())
        allCodes += tag.code;
    for (const char *symbol : {"goog", "csco.F", "^GSPC", "EURUSD=X", "BRK-B", "0700.HK"}) {
        std::vector<std::string> lines = Lines(QuoteAnswer(symbol, allCodes, 20000, false));
        ASSERT_EQ(lines.size(), 1u) << symbol;
        std::vector<std::string> cells = Cells(lines[0]);
        ASSERT_EQ(cells.size(), quoteserver::KnownTags().size()) << symbol;
        for (size_t i = 0; i < cells.size(); i++)
            EXPECT_TRUE(cells[i] == "N/A" || IsText(cells[i]) || IsNumber(cells[i]))
                << symbol << " " << quoteserver::KnownTags()[i].code << ": " << cells[i];
    }
}

double Amount(const std::string &cell)
{
    double value = atof(cell.c_str());
    if (!cell.empty() && cell.back() == 'B')
        value *= 1e9;
    if (!cell.empty() && cell.back() == 'M')
        value *= 1e6;
    return value;
}

TEST(QuoteModel, FiguresAgreeWithEachOther)
{
    const char *codes = "l1pc1ohgjkj1j2vdyd1";
    for (const char *symbol : {"goog", "csco.F", "bp", "^GSPC", "BRK-B", "7203.T"}) {
        for (long day = 20000; day < 20010; day++) { // two weeks, weekends included
            SCOPED_TRACE(std::string(symbol) + " day " + std::to_string(day));
            std::vector<std::string> c = Cells(Lines(QuoteAnswer(symbol, codes, day, false)).at(0));
            ASSERT_EQ(c.size(), 14u);
            double last = atof(c[0].c_str()), previous = atof(c[1].c_str()), change = atof(c[2].c_str());
            double open = atof(c[3].c_str()), high = atof(c[4].c_str()), low = atof(c[5].c_str());
            double low52 = atof(c[6].c_str()), high52 = atof(c[7].c_str());
            EXPECT_NEAR(change, last - previous, 0.005);
            EXPECT_LE(low, std::min(open, last));
            EXPECT_GE(high, std::max(open, last));
            EXPECT_LE(low52, low);
            EXPECT_GE(high52, high);
            EXPECT_GT(low, 0);
            EXPECT_NEAR(Amount(c[8]) / (last * atof(c[9].c_str())), 1.0, 0.005) << c[8] << " " << c[9];
            EXPECT_GT(atof(c[10].c_str()), 0) << "volume";
            if (c[11] != "N/A")
                EXPECT_NEAR(atof(c[12].c_str()), 100 * atof(c[11].c_str()) / last, 0.01);
            else
                EXPECT_EQ(c[12], "N/A");
            // "M/D/YYYY" of a weekday: 2024-10-04 (day 20000) was a Friday.
            std::tm date{};
            ASSERT_EQ(sscanf(c[13].c_str(), "\"%d/%d/%d\"", &date.tm_mon, &date.tm_mday, &date.tm_year), 3) << c[13];
            date.tm_mon -= 1;
            date.tm_year -= 1900;
            time_t when = timegm(&date);
            EXPECT_LE((long)(when / 86400), day);
            EXPECT_GE((long)(when / 86400), day - 2);
            EXPECT_NE(gmtime(&when)->tm_wday, 0);
            EXPECT_NE(gmtime(&when)->tm_wday, 6);
        }
    }
}

TEST(QuoteModel, SameSymbolAndDayGiveSameQuote)
{
    // Day 20000 was a Friday: the weekend after it shows Friday's trading.
    EXPECT_EQ(QuoteAnswer("goog+bp", "sl1vt1", 20000, false), QuoteAnswer("GOOG+bp", "sl1vt1", 20000, false));
    EXPECT_EQ(QuoteAnswer("goog", "l1vd1", 20000, false), QuoteAnswer("goog", "l1vd1", 20002, false));
    EXPECT_NE(QuoteAnswer("goog", "l1", 20000, false), QuoteAnswer("goog", "l1", 20003, false));
    EXPECT_NE(QuoteAnswer("goog", "l1", 20000, false), QuoteAnswer("bp", "l1", 20000, false));
}

TEST(QuoteModel, SymbolsKeepTheirOrderAndUnknownCodesAreNotAvailable)
{
    EXPECT_EQ(QuoteAnswer("bp+goog csco", "sz9", 20000, true),
              "Symbol,z9\n\"BP\",N/A\n\"GOOG\",N/A\n\"CSCO\",N/A\n");
    EXPECT_EQ(QuoteAnswer("", "sn", 20000, true), "Symbol,Name\n");
    EXPECT_EQ(QuoteAnswer("a\"b", "s", 20000, false), "\"A\"\"B\"\n");
    EXPECT_EQ(QuoteAnswer("a\nb", "s", 20000, false), "\"A?B\"\n") << "a line end would split the row";
}

// Only a letter with an optional digit is a code: anything else is N/A in the
// title as in the rows, so a request's bytes never reach the title row.
TEST(QuoteModel, MalformedCodesAreNotAvailableInTheTitleToo)
{
    EXPECT_EQ(QuoteAnswer("goog", "s\"\n,z9\xff", 20000, true),
              "Symbol,N/A,N/A,N/A,z9,N/A\n\"GOOG\",N/A,N/A,N/A,N/A,N/A\n");
}

// ---- the program over HTTP

class QuoteServerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quoteserver-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override { rmdir(folder.c_str()); }
    std::string folder;
};

TEST_F(QuoteServerProgram, AnswersWithTitleRowAsCsv)
{
    QuoteServerProcess server;
    ASSERT_GT(server.port, 0);
    HttpAnswer answer = HttpGet(server.port, "/d/quotes.csv?s=goog+csco.F+bp&f=xnsd1t1cl1");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "text/csv");
    std::vector<std::string> lines = Lines(answer.body);
    ASSERT_EQ(lines.size(), 4u) << answer.body;
    EXPECT_EQ(lines[0], "Stock Exchange,Name,Symbol,Last Trade Date,Last Trade Time,Change & Percent Change,"
                        "Last Trade (Price Only)");
    EXPECT_EQ(Cells(lines[2]).at(2), "\"CSCO.F\"");
    EXPECT_EQ(answer.body.back(), '\n');

    // A literal "=" and an encoded "+" reach the model as typed.
    answer = HttpGet(server.port, "/d/quotes.csv?s=EURUSD=X+a%2Bb&f=s");
    EXPECT_EQ(answer.body, "Symbol\n\"EURUSD=X\"\n\"A\"\n\"B\"\n");
    EXPECT_EQ(server.Stop(), 0);
}

TEST_F(QuoteServerProgram, NoTitleLeavesOutFirstRow)
{
    QuoteServerProcess server({"--no-title"});
    ASSERT_GT(server.port, 0);
    HttpAnswer answer = HttpGet(server.port, "/d/quotes.csv?s=goog+bp&f=sl1");
    EXPECT_EQ(answer.status, 200);
    std::vector<std::string> lines = Lines(answer.body);
    ASSERT_EQ(lines.size(), 2u) << answer.body;
    EXPECT_EQ(Cells(lines[0]).at(0), "\"GOOG\"");
    EXPECT_EQ(server.Stop(SIGINT), 0) << "Ctrl-C ends it cleanly too";
}

// Stopped the moment it says where it listens, which may be before it has
// begun to serve, it ends all the same: on TCP and on a socket of its own.
TEST_F(QuoteServerProgram, EndsWhenStoppedAsSoonAsItListens)
{
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        bool tcp;
    } cases[] = {
        {"TCP", {}, true},
        {"a socket of its own", {"--socket", folder + "/quotes.sock"}, false},
    };
    for (const Case &c : cases)
        for (int run = 0; run < 30; run++) {
            QuoteServerProcess server(c.arguments, c.tcp);
            ASSERT_TRUE(server.port > 0 || !server.socketPath.empty()) << c.name;
            ASSERT_EQ(server.Stop(), 0) << c.name << ", run " << run << ": it had to be killed";
        }
}

TEST_F(QuoteServerProgram, UnknownPathsAreNotFound)
{
    QuoteServerProcess server;
    ASSERT_GT(server.port, 0);
    for (const char *target : {"/", "/d/quotes", "/d/quotes.csv/x", "/quotes.csv?s=goog&f=s"})
        EXPECT_EQ(HttpGet(server.port, target).status, 404) << target;
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
