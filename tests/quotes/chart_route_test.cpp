// GET /d/chart.csv on the real quoteserver: over a stand-in chart endpoint
// (the bars of a day and of weeks in the endpoint's own form, each range's
// interval asked for, 404 for an unknown symbol and 502 for a source that
// fails, the cache and shared transfers kept apart from the day's quote) and
// from the simulation (its last close the quote route's price); requests it
// cannot answer are 400 from both sources, each with one line of text.
#include "bridge_fixture.h"
#include "chart_answers.h"

#include <algorithm>
#include <cstdlib>
#include <future>

namespace {

// Asks the quote server for charts over HTTP and checks both what comes back and what the server
// fetched to get it. In the fixture's tests a case sets the upstream's replies first, sends its
// requests through the bridge, and only then reads Targets() or Asked() to see which transfers
// those requests caused. ExpectOneLine holds the shape that refusals share, whatever their status.
// The simulated test has no upstream to inspect, so it compares two routes of one server instead:
// the last close, cut out of the CSV by LastClose, must equal the price from the quote route.
class ChartRoute : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        upstream.Set("CSCO", {200, chart_answers::IntradayBars});
        upstream.Set("EURUSD=X", {200, chart_answers::WeeklyBars});
    }
};

// One line of text, as every refusal of the service is.
void ExpectOneLine(const HttpAnswer &answer, int status, const std::string &name)
{
    EXPECT_EQ(answer.status, status) << name << ": " << answer.body;
    EXPECT_EQ(answer.contentType, "text/plain") << name;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(answer.body.rfind("quoteserver: ", 0), 0u) << name << ": " << answer.body;
    // Exactly one newline here, and the next check places it at the end, so a refusal cannot carry
    // a second line.
    EXPECT_EQ(std::count(answer.body.begin(), answer.body.end(), '\n'), 1) << name << ": " << answer.body;
    EXPECT_EQ(answer.body.back(), '\n') << name;
}

TEST_F(ChartRoute, ServesTheSourcesBarsOfADayAndOfWeeks)
{
    auto bridge = Bridge();
    // The symbol is in lower case and no range is given; the target checked below shows CSCO and
    // range=1d, so the server folds the case and takes a day as the default.
    HttpAnswer day = HttpGet(bridge->port, "/d/chart.csv?s=csco");
    EXPECT_EQ(day.status, 200);
    EXPECT_EQ(day.contentType, "text/csv");
    EXPECT_EQ(day.body, "Date,Time,Open,High,Low,Close,Volume\n"
                        "\"12/19/2025\",\"9:30am\",77.95,78.10,77.90,78.05,512000\n"
                        "\"12/19/2025\",\"9:35am\",78.02,78.12,78.00,78.02,230100\n"
                        "\"12/19/2025\",\"9:45am\",78.02,78.20,78.01,78.19,0\n"
                        "\"12/19/2025\",\"9:50am\",78.19,78.25,78.10,78.11,150000\n"
                        "\"12/19/2025\",\"3:24pm\",78.30,78.36,78.30,78.34,0\n");
    HttpAnswer weeks = HttpGet(bridge->port, "/d/chart.csv?s=eurusd=x&r=5y");
    EXPECT_EQ(weeks.status, 200);
    // The search starts before the closing newline and so finds the one that ends the line before;
    // what follows it is the last line alone.
    EXPECT_EQ(weeks.body.substr(weeks.body.rfind('\n', weeks.body.size() - 2) + 1),
              "\"12/15/2025\",\"12:00am\",1.1702,1.1769,1.1691,1.1723,0\n");
    std::vector<std::string> targets = upstream.Targets();
    // Sorting makes the comparison independent of the order in which the requests were recorded.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"/v8/finance/chart/CSCO?interval=5m&range=1d",
                                                 "/v8/finance/chart/EURUSD%3DX?interval=1wk&range=5y"}));
}

TEST_F(ChartRoute, EachRangeAsksTheSourceForItsInterval)
{
    auto bridge = Bridge();
    for (const char *range : {"1d", "5d", "1mo", "6mo", "1y", "5y"})
        EXPECT_EQ(HttpGet(bridge->port, std::string("/d/chart.csv?s=csco&r=") + range).status, 200) << range;
    // A symbol that could leave the chart's path stays one segment of it.
    HttpGet(bridge->port, "/d/chart.csv?s=..%2Fx&r=1y");
    std::vector<std::string> targets = upstream.Targets();
    std::sort(targets.begin(), targets.end());
    // The list is in byte order, not request order: the dot sorts before C, and 15m before 1d
    // because 5 sorts before d.
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "/v8/finance/chart/..%2FX?interval=1d&range=1y",
                           "/v8/finance/chart/CSCO?interval=15m&range=5d",
                           "/v8/finance/chart/CSCO?interval=1d&range=1mo",
                           "/v8/finance/chart/CSCO?interval=1d&range=1y",
                           "/v8/finance/chart/CSCO?interval=1d&range=6mo",
                           "/v8/finance/chart/CSCO?interval=1wk&range=5y",
                           "/v8/finance/chart/CSCO?interval=5m&range=1d",
                       }));
}

TEST_F(ChartRoute, AnUnknownSymbolIs404AndASourceThatFailsIs502)
{
    // The replies are stored under upper-case names because the server asks for the symbol in that
    // form, even though the cases below send it in lower case.
    upstream.Set("EMPTY", {200, R"({"chart":{"result":[],"error":null}})"});
    upstream.Set("BUSY", {429, "Too Many Requests\n"});
    // The answer parses as JSON, but its timestamp is a string where bars need a list, so it
    // counts as a failing source and not as an unknown symbol.
    upstream.Set("BROKEN", {200, R"({"chart":{"result":[{"meta":{"regularMarketPrice":1},"timestamp":"x"}]}})"});
    struct {
        const char *symbol;
        int status;
    } cases[] = {{"nope", 404}, {"empty", 404}, {"busy", 502}, {"broken", 502}};
    auto bridge = Bridge();
    for (const auto &c : cases)
        ExpectOneLine(HttpGet(bridge->port, std::string("/d/chart.csv?s=") + c.symbol), c.status, c.symbol);

    RefusingPort closed;
    // This server is started apart from the fixture's bridge because its upstream must be an
    // address that refuses connections.
    QuoteServerProcess cutOff({"--source", "chart", "--upstream", "http://" + closed.HostAndPort()});
    ASSERT_GT(cutOff.port, 0);
    HttpAnswer answer = HttpGet(cutOff.port, "/d/chart.csv?s=csco");
    ExpectOneLine(answer, 502, "unreachable");
    EXPECT_EQ(answer.body, "quoteserver: the live quote source cannot be reached\n");
}

TEST_F(ChartRoute, ChartsAreCachedAndShareTransfersApartFromTheDaysQuote)
{
    // The delay of 300 ms keeps the first transfer open long enough for the second request to join
    // it.
    upstream.Set("CSCO", {200, chart_answers::IntradayBars, 300});
    auto bridge = Bridge();
    int port = bridge->port;
    auto ask = [port] { return HttpGet(port, "/d/chart.csv?s=csco").body; };
    std::future<std::string> first = std::async(std::launch::async, ask);
    std::future<std::string> second = std::async(std::launch::async, ask);
    std::string bars = first.get();
    EXPECT_EQ(second.get(), bars);
    EXPECT_EQ(HttpGet(port, "/d/chart.csv?s=CSCO&r=1d").body, bars) << "from the cache";
    // Three requests make one transfer: two at the same time and one later, which spells the
    // symbol in capitals and names the default range, yet finds the same cache entry.
    EXPECT_EQ(upstream.Asked("CSCO"), 1);

    // The day's quote and another range are transfers of their own.
    upstream.Set("CSCO", {200, chart_answers::IntradayBars});
    EXPECT_EQ(HttpGet(port, "/d/quotes.csv?s=csco&f=l1").body, "Last Trade (Price Only)\n78.34\n");
    EXPECT_EQ(HttpGet(port, "/d/chart.csv?s=csco&r=5d").status, 200);
    // One shared transfer for the day's chart, one for the quote and one for the five-day chart
    // make three.
    EXPECT_EQ(upstream.Asked("CSCO"), 3);
}

TEST_F(ChartRoute, RequestsItCannotAnswerAre400FromBothSources)
{
    // These cover a missing symbol, an empty one, two symbols at once, an unknown range, a range
    // in the wrong case, and a valid range followed by an encoded zero byte, which a comparison
    // stopping at the zero would accept.
    const char *targets[] = {
        "/d/chart.csv",         "/d/chart.csv?s=",           "/d/chart.csv?s=csco+bp.L",
        "/d/chart.csv?s=csco&r=2y", "/d/chart.csv?s=csco&r=1D", "/d/chart.csv?s=csco&r=1d%00",
    };
    auto bridge = Bridge();
    QuoteServerProcess simulated;
    ASSERT_GT(simulated.port, 0);
    for (const char *target : targets) {
        ExpectOneLine(HttpGet(bridge->port, target), 400, std::string("live ") + target);
        ExpectOneLine(HttpGet(simulated.port, target), 400, std::string("simulated ") + target);
    }
    EXPECT_TRUE(upstream.Targets().empty());
}

// The close of the last bar: the sixth field of the last line.
double LastClose(const std::string &csv)
{
    size_t start = csv.rfind('\n', csv.size() - 2);
    size_t at = start == std::string::npos ? 0 : start + 1;
    // Each step moves past one comma, so five steps reach the sixth field: in a line ending
    // 78.30,78.36,78.30,78.34,0 that is 78.34, and strtod stops at the comma after it.
    for (int field = 0; field < 5 && at != std::string::npos; field++)
        at = csv.find(',', at) + 1;
    return strtod(csv.c_str() + at, nullptr);
}

TEST(SimulatedChart, EndsAtTheQuotesLastPriceInEveryRange)
{
    QuoteServerProcess server;
    ASSERT_GT(server.port, 0);
    for (const char *symbol : {"goog", "bp.L"}) {
        std::string quote = HttpGet(server.port, std::string("/d/quotes.csv?s=") + symbol + "&f=l1").body;
        // The quote answer is a heading line and then the price, so the number is read from just
        // after the first newline.
        double last = strtod(quote.c_str() + quote.find('\n') + 1, nullptr);
        for (const char *range : {"1d", "5d", "1mo", "6mo", "1y", "5y"}) {
            HttpAnswer chart = HttpGet(server.port, std::string("/d/chart.csv?s=") + symbol + "&r=" + range);
            EXPECT_EQ(chart.status, 200) << symbol << " " << range;
            EXPECT_EQ(chart.contentType, "text/csv");
            EXPECT_EQ(chart.body.rfind("Date,Time,Open,High,Low,Close,Volume\n", 0), 0u);
            EXPECT_DOUBLE_EQ(LastClose(chart.body), last) << symbol << " " << range;
        }
    }
}

} // namespace
