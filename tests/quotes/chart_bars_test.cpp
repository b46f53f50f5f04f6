// Bars for a chart: the endpoint's bars to CSV (bars without a close left
// out, missing figures filled, time order, the exchange's clock and the
// source's decimals), malformed bars that fail the chart but never the day's
// quote, and the simulated series for every range (the same all day, its
// last close the simulated quote's price, its day within the quote's range).
#include "chart_answers.h"

#include <chart_bars.h>
#include <chart_quote.h>
#include <quotes_model.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using quoteserver::Bar;
using quoteserver::BarsAnswer;
using quoteserver::ChartQuote;
using quoteserver::FindRange;
using quoteserver::ParseChart;
using quoteserver::SimulatedBars;

// Checks chart bars along two paths. Chart answers in JSON go through ParseChart with bars asked
// for and then BarsAnswer, and the CSV is compared whole, so the parsed clock offset and decimals
// are tested together with the bars. Series from SimulatedBars are checked for shape and against
// the figures QuoteAnswer gives for the same symbol and day. Days are passed in as counts from
// 1/1/1970, so no result depends on when the tests run.
std::string CsvOf(const std::string &body)
{
    ChartQuote quote = ParseChart(body, true);
    // ASSERT_TRUE needs a void function, so a failed parse is reported here with its reason and
    // the caller's comparison still runs.
    EXPECT_TRUE(quote.ok) << quote.failure;
    return BarsAnswer(quote.bars, quote.gmtOffset, quote.decimals);
}

TEST(ChartBars, DayBarsWithoutTradesAreLeftOutAndGapsFilled)
{
    // The first stamp, 1766154600, less 18000 seconds is 9:30 on the exchange's clock. The 9:40
    // bar has a null close and disappears, the 9:35 bar takes its missing open from its own close
    // of 78.02, and the null volume at 9:45 is written as 0.
    EXPECT_EQ(CsvOf(chart_answers::IntradayBars), "Date,Time,Open,High,Low,Close,Volume\n"
                                                  "\"12/19/2025\",\"9:30am\",77.95,78.10,77.90,78.05,512000\n"
                                                  "\"12/19/2025\",\"9:35am\",78.02,78.12,78.00,78.02,230100\n"
                                                  "\"12/19/2025\",\"9:45am\",78.02,78.20,78.01,78.19,0\n"
                                                  "\"12/19/2025\",\"9:50am\",78.19,78.25,78.10,78.11,150000\n"
                                                  "\"12/19/2025\",\"3:24pm\",78.30,78.36,78.30,78.34,0\n");
}

TEST(ChartBars, WeeklyBarsKeepTheSourcesDecimals)
{
    // The priceHint of 4 sets the places for every price: 1.152 is padded to 1.1520, and the close
    // 1.17015 is rounded to 1.1702.
    EXPECT_EQ(CsvOf(chart_answers::WeeklyBars), "Date,Time,Open,High,Low,Close,Volume\n"
                                                "\"11/24/2025\",\"12:00am\",1.1520,1.1650,1.1500,1.1600,0\n"
                                                "\"12/1/2025\",\"12:00am\",1.1600,1.1668,1.1587,1.1642,0\n"
                                                "\"12/8/2025\",\"12:00am\",1.1641,1.1745,1.1622,1.1702,0\n"
                                                "\"12/15/2025\",\"12:00am\",1.1702,1.1769,1.1691,1.1723,0\n");
}

// A chart answer around one quote's arrays.
std::string WithBars(const std::string &timestamps, const std::string &quote)
{
    // The price is needed for the answer to be ok at all. With no gmtoffset the times are written
    // as UTC.
    return R"({"chart":{"result":[{"meta":{"regularMarketPrice":2,"priceHint":2},"timestamp":)" + timestamps +
           R"(,"indicators":{"quote":[)" + quote + "]}}]}}";
}

TEST(ChartBars, OutOfOrderAndShortArraysGiveTheBarsThatAreThere)
{
    // Arrays are matched by index before sorting: time 200 goes with close 2 and volume 5, time
    // 100 with close 1 and no volume. Time 300 and the null have no close, so they give no row.
    std::string body = WithBars("[200,100,300,null]", R"({"close":[2,1],"volume":[5]})");
    // The volume of 5 moves with its bar to the second row, so whole bars are sorted and not the
    // times alone. Open, high and low, absent here, take the close.
    EXPECT_EQ(CsvOf(body), "Date,Time,Open,High,Low,Close,Volume\n"
                           "\"1/1/1970\",\"12:01am\",1.00,1.00,1.00,1.00,0\n"
                           "\"1/1/1970\",\"12:03am\",2.00,2.00,2.00,2.00,5\n");
    // No bars is a valid answer: the parse is ok and the title line is written alone.
    EXPECT_EQ(CsvOf(WithBars("[]", "{}")), "Date,Time,Open,High,Low,Close,Volume\n") << "a range without trades";
}

// Gives an answer with exactly count valid bars, to test the limit from both sides.
std::string ManyBars(size_t count)
{
    std::string times = "[", closes = "[";
    for (size_t i = 0; i < count; i++) {
        times += i ? "," : "";
        // Times rise by a minute, so no two bars share one and the number of bars alone decides
        // the result.
        times += std::to_string(1766154600 + 60 * i);
        closes += i ? ",1" : "1";
    }
    return WithBars(times + "]", R"({"close":)" + closes + "]}");
}

TEST(ChartBars, MalformedBarsFailTheChartButNotTheDaysQuote)
{
    // Each body has one fault in its arrays and a good price in meta, so a failure can come only
    // from the bars.
    struct {
        const char *name;
        std::string body;
    } cases[] = {
        {"a close as text", WithBars("[100]", R"({"close":["1.5"]})")},
        {"a negative time", WithBars("[-100]", R"({"close":[1.5]})")},
        {"a time as text", WithBars(R"(["100"])", R"({"close":[1.5]})")},
        {"timestamps as an object", WithBars("{}", R"({"close":[1.5]})")},
        {"a close beyond any price", WithBars("[100]", R"({"close":[1e300]})")},
        {"a volume below zero", WithBars("[100]", R"({"close":[1],"volume":[-1]})")},
        {"closes as a number", WithBars("[100]", R"({"close":1})")},
        {"the quote as a list", WithBars("[100]", "[1]")},
        {"more bars than any range has", ManyBars(quoteserver::MaxBars + 1)},
    };
    for (const auto &c : cases) {
        // The true asks for the bars. The same kind of fault is passed over when they are not
        // asked for, as the check after the loop shows.
        ChartQuote chart = ParseChart(c.body, true);
        EXPECT_FALSE(chart.ok) << c.name;
        EXPECT_FALSE(chart.failure.empty()) << c.name;
    }
    // Only the bars are at fault: without them the quote stands.
    EXPECT_TRUE(ParseChart(WithBars("[100]", R"({"close":["1.5"]})")).ok);
    // MaxBars itself is allowed and MaxBars + 1 fails, which pins the limit exactly.
    EXPECT_TRUE(ParseChart(ManyBars(quoteserver::MaxBars), true).ok) << "the most bars a chart may have";
}

TEST(ChartBars, AnUnknownSymbolIsNotFound)
{
    // A null result with an error and an empty result list both mean that the symbol is unknown.
    // An answer without a chart object fails in another way and must not be taken for that.
    EXPECT_TRUE(ParseChart(chart_answers::NotFound, true).notFound);
    EXPECT_TRUE(ParseChart(R"({"chart":{"result":[],"error":null}})", true).notFound);
    EXPECT_FALSE(ParseChart("{}", true).notFound) << "a broken answer is no verdict on the symbol";
}

// ---- the simulated series

const long Monday = 20801; // 12/14/2026
// Day 20806, on which the last trading day is Friday, 20805.
const long Saturday = Monday + 5;

// Asks for a single code and reads the number from the printed answer. Comparing bars with it
// therefore holds them to the price as the quote prints it, rounding included.
double Figure(const std::string &symbol, const char *code, long day)
{
    std::string answer = quoteserver::QuoteAnswer(symbol, code, day, false);
    return strtod(answer.c_str(), nullptr);
}

// Simulated times are already on the exchange's clock, so no offset is added before the division.
long DayOf(const Bar &bar) { return (long)(bar.time / 86400); }
// The operators work from left to right: 34200 seconds into a day gives minute 570, which is 9:30.
int MinuteOf(const Bar &bar) { return (int)(bar.time % 86400 / 60); }

struct SimulatedCase {
    const char *range;
    size_t fewest, most; // bars
    // A lower limit only; the test accepts more days than this.
    size_t days;         // different days among them (weeks for 5y)
};

// The counts follow from the trading day: 9:30 to 16:00 in 5-minute steps is 390 / 5 + 1 = 79
// bars, and 135 bars over 5 days is 27 a day, as 15-minute steps give.
const SimulatedCase SimulatedRanges[] = {
    {"1d", 79, 79, 1}, {"5d", 135, 135, 5}, {"1mo", 20, 23, 20}, {"6mo", 128, 132, 128},
    {"1y", 259, 263, 259}, {"5y", 260, 263, 260},
};

TEST(SimulatedBars, EveryRangeIsPlausibleAndEndsAtTheQuotesPrice)
{
    for (const char *symbol : {"goog", "CSCO.F", "^gdaxi", "eurusd=x", "x"})
        for (const SimulatedCase &c : SimulatedRanges) {
            std::string name = std::string(symbol) + " " + c.range;
            std::vector<Bar> bars = SimulatedBars(symbol, *FindRange(c.range), Monday);
            // Stops here when bars are missing, since back() on an empty vector is undefined.
            ASSERT_GE(bars.size(), c.fewest) << name;
            EXPECT_LE(bars.size(), c.most) << name;
            EXPECT_DOUBLE_EQ(bars.back().close, Figure(symbol, "l1", Monday)) << name;
            std::set<long> days;
            for (size_t i = 0; i < bars.size(); i++) {
                const Bar &bar = bars[i];
                if (i > 0) {
                    // Strictly less, so two bars with the same time fail too.
                    EXPECT_LT(bars[i - 1].time, bar.time) << name << " bar " << i;
                }
                EXPECT_GT(bar.low, 0) << name << " bar " << i;
                EXPECT_LE(bar.low, std::min(bar.open, bar.close)) << name << " bar " << i;
                EXPECT_GE(bar.high, std::max(bar.open, bar.close)) << name << " bar " << i;
                // Day 0 was a Thursday, so adding 4 makes Sunday 0 and Saturday 6: (20801 + 4) % 7
                // is 1, a Monday.
                long weekday = (DayOf(bar) + 4) % 7;
                EXPECT_TRUE(weekday >= 1 && weekday <= 5) << name << ": no trading at weekends";
                // Adding 3 makes the weeks start on Monday: 20801 falls in week 2972 and the
                // Sunday before it in 2971. Each weekly bar must therefore lie in a week of its
                // own to reach the count.
                days.insert(c.range == std::string("5y") ? (DayOf(bar) + 3) / 7 : DayOf(bar));
            }
            EXPECT_EQ(days.size() >= c.days, true) << name << ": " << days.size();
            // The series must depend on nothing but symbol, range and day, so that asking again
            // gives equal bars.
            EXPECT_EQ(bars, SimulatedBars(symbol, *FindRange(c.range), Monday)) << name << ": the same all day";
            EXPECT_NE(bars, SimulatedBars(symbol, *FindRange(c.range), Monday + 1)) << name << ": another day";
        }
}

TEST(SimulatedBars, TheDayRunsFromTheOpeningToTheCloseWithinTheQuotesRange)
{
    for (const char *symbol : {"goog", "bp.L", "msft"}) {
        std::vector<Bar> bars = SimulatedBars(symbol, *FindRange("1d"), Monday);
        // An exact count that must hold before front(), back() and bars[1] are read.
        ASSERT_EQ(bars.size(), 79u);
        EXPECT_EQ(MinuteOf(bars.front()), 9 * 60 + 30) << symbol;
        EXPECT_EQ(MinuteOf(bars.back()), 16 * 60) << symbol;
        EXPECT_EQ(MinuteOf(bars[1]) - MinuteOf(bars[0]), 5) << symbol;
        EXPECT_DOUBLE_EQ(bars.front().open, Figure(symbol, "o", Monday)) << symbol;
        // Start values outside any price, so the first bar replaces both.
        double high = 0, low = 1e300;
        for (const Bar &bar : bars) {
            high = std::max(high, bar.high);
            low = std::min(low, bar.low);
        }
        // The bars must touch the quote's high and low exactly; merely staying inside them is not
        // enough.
        EXPECT_DOUBLE_EQ(high, Figure(symbol, "h", Monday)) << symbol;
        EXPECT_DOUBLE_EQ(low, Figure(symbol, "g", Monday)) << symbol;
    }
}

TEST(SimulatedBars, AWeekendShowsFridaysTrading)
{
    std::vector<Bar> bars = SimulatedBars("goog", *FindRange("1d"), Saturday);
    // The series ends on Friday, and asking on Friday itself gives the same bars. The Saturday
    // quote has to show that same last price.
    EXPECT_EQ(DayOf(bars.back()), Saturday - 1);
    EXPECT_EQ(bars, SimulatedBars("goog", *FindRange("1d"), Saturday - 1));
    EXPECT_DOUBLE_EQ(bars.back().close, Figure("goog", "l1", Saturday));
}

} // namespace
