// What the program makes of the quote service's chart answers: the bars of
// the route's CSV (lines that are not bars left out, any bytes safe), the
// top line from the quote route, and the labels: 4 to 6 round price ticks
// around the closes and the previous close, and time ticks in hours, days,
// weeks, months or years for each range of the service's own simulation.
#include <chart_bars.h>
#include <quotes/chart_data.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Follows the service's text into the program: ReadChartBars turns chart CSV into bars and a
// number of decimals, ReadTopLine turns a quote row into one line of text, and MakeChartLabels
// turns bars into price and time ticks. Results come back through reference arguments, and the two
// readers return false when the text is not an answer of their kind. The last test feeds the
// service's own simulated CSV through reader and labels, so a change of format on either side
// shows up here.
std::vector<ChartBar> Read(const std::string &csv, LONG &decimals)
{
    std::vector<ChartBar> bars;
    EXPECT_TRUE(ReadChartBars(csv.data(), csv.size(), bars, decimals)) << csv;
    return bars;
}

// ReadChartBars accepts a text only with this line at its top; without it the whole text is
// refused.
const char Title[] = "Date,Time,Open,High,Low,Close,Volume\n";

TEST(ChartData, ReadsTheBarsOfTheServicesAnswer)
{
    LONG decimals = 0;
    // The three lines end in a newline, in a carriage return and newline, and in nothing, and the
    // last has no quotes round its date and time. All of these forms can be read.
    std::vector<ChartBar> bars = Read(std::string(Title) +
                                          "\"12/19/2025\",\"9:30am\",77.95,78.10,77.90,78.05,512000\n"
                                          "\"12/19/2025\",\"12:05pm\",78.02,78.12,78.00,78.02,230100\r\n"
                                          "12/19/2025,12:00am,1.1600,1.1668,1.1587,1.1642,0",
                                      decimals);
    ASSERT_EQ(bars.size(), 2u) << "the last bar is earlier than the one before";
    // Days since 1/1/1970, the count the service's tests use as well.
    EXPECT_EQ(bars[0].day, 20441);
    EXPECT_EQ(bars[0].minute, 9 * 60 + 30);
    EXPECT_DOUBLE_EQ(bars[0].close, 78.05);
    // The hour 12 with pm stays 12, giving minute 725, while 12 with am becomes 0.
    EXPECT_EQ(bars[1].minute, 12 * 60 + 5);
    // The dropped third line has a close with four places, so a line that is left out must not
    // change the decimals.
    EXPECT_EQ(decimals, 2);

    std::vector<ChartBar> weeks = Read(std::string(Title) + "\"1/5/2026\",\"12:00am\",1,1,1,1.1642,0\n", decimals);
    ASSERT_EQ(weeks.size(), 1u);
    EXPECT_EQ(weeks[0].minute, 0) << "12:00am is midnight";
    // The other prices are written as plain 1, so the places are counted on the close alone.
    EXPECT_EQ(decimals, 4) << "as the close is written";
}

TEST(ChartData, LinesThatAreNotBarsAreLeftOut)
{
    // Too few and too many fields, a month of 13, an hour of 13, no am or pm, closes that are no
    // number or overflow a double, text after the year, a control byte with empty fields, and an
    // empty line.
    const char *lines[] = {
        "\"12/19/2025\",\"9:30am\",1,1,1,1\n",          "\"12/19/2025\",\"9:30am\",1,1,1,1,0,9\n",
        "\"13/19/2025\",\"9:30am\",1,1,1,1,0\n",        "\"12/19/2025\",\"13:30pm\",1,1,1,1,0\n",
        "\"12/19/2025\",\"9:30\",1,1,1,1,0\n",          "\"12/19/2025\",\"9:30am\",1,1,1,abc,0\n",
        "\"12/19/2025\",\"9:30am\",1,1,1,1e400,0\n",    "\"12/19/2025\",\"9:30am\",1,1,1,N/A,0\n",
        "\"12/19/2025x\",\"9:30am\",1,1,1,1,0\n",       "\"\x01\",\"\",,,,,\n",
        "\n",
    };
    for (const char *line : lines) {
        LONG decimals = 0;
        // Read also expects true: bad lines cost only themselves, and a titled answer without a
        // single bar is still an answer.
        EXPECT_TRUE(Read(std::string(Title) + line, decimals).empty()) << line;
    }
    std::vector<ChartBar> bars;
    LONG decimals = 0;
    // An empty text, another table and an error message lack the title, so they are told apart
    // from a chart that has no bars.
    for (const char *notBars : {"", "Symbol,Last\n\"GOOG\",1\n", "quoteserver: the range r is one of ...\n"})
        EXPECT_FALSE(ReadChartBars(notBars, strlen(notBars), bars, decimals)) << notBars;
}

TEST(ChartData, KeepsAtMostTheBarsAChartCanHold)
{
    std::string csv = Title;
    for (int i = 0; i < CHART_MAX_BARS + 10; i++)
        csv += "\"1/1/2020\",\"" + std::to_string(i / 60 % 12 + 1) + ":" + (i % 60 < 10 ? "0" : "") +
               std::to_string(i % 60) + "am\",1,1,1,1,0\n";
    LONG decimals = 0;
    EXPECT_LE(Read(csv, decimals).size(), (size_t)CHART_MAX_BARS);
}

struct TopLineCase {
    const char *name;
    const char *answer;
    const char *line;
    // Whether the row's last field, the previous close, is a number and not N/A.
    bool hasPreviousClose;
};

// The title of most cases is a mere t, so the row is read by position and not by column names.
// Unknown parts vanish together with their spacing, the symbol stands in for an unknown name, and
// the escape byte is shown as a question mark.
const TopLineCase TopLines[] = {
    {"all known", "Symbol,Name,Last,Change,Percent,Previous\n\"GOOG\",\"Goog Corporation\",17.35,+0.03,\"+0.17%\",17.32\n",
     "Goog Corporation   17.35   +0.03 (+0.17%)", true},
    {"no name", "t\n\"BP.L\",N/A,431.15,+2.65,\"+0.62%\",428.50\n", "BP.L   431.15   +2.65 (+0.62%)", true},
    {"nothing known", "t\n\"NOPE\",N/A,N/A,N/A,N/A,N/A\n", "NOPE", false},
    {"no change", "t\n\"X\",\"X Inc.\",1.00,N/A,\"+1.00%\",N/A\n", "X Inc.   1.00   (+1.00%)", false},
    {"control bytes", "t\n\"X\",\"\x1b[31mRed\",1,+0,\"+0%\",1\n", "?[31mRed   1   +0 (+0%)", true},
};

TEST(ChartData, TheTopLineSaysWhatIsKnown)
{
    for (const TopLineCase &c : TopLines) {
        char line[TOP_LINE_SIZE];
        double previous = 0;
        // Set afresh for each case, so a true left from the row before cannot pass for this one's
        // result.
        bool hasPrevious = false;
        ASSERT_TRUE(ReadTopLine(c.answer, strlen(c.answer), line, sizeof line, previous, hasPrevious)) << c.name;
        EXPECT_STREQ(line, c.line) << c.name;
        EXPECT_EQ(hasPrevious, c.hasPreviousClose) << c.name;
    }
    char line[TOP_LINE_SIZE];
    double previous = 0;
    bool hasPrevious = false;
    // A title without a row and a row with too few fields are both refused.
    for (const char *noRow : {"", "Symbol,Name\n", "Symbol\n\"GOOG\"\n"})
        EXPECT_FALSE(ReadTopLine(noRow, strlen(noRow), line, sizeof line, previous, hasPrevious)) << noRow;
}

// ---- labels

std::vector<ChartBar> Closes(std::initializer_list<double> closes)
{
    std::vector<ChartBar> bars;
    // Minute 570 is 9:30. Each bar comes a minute later on the same day, so the bars are in time
    // order as the labels expect.
    LONG minute = 570;
    for (double close : closes)
        bars.push_back({20441, minute++, close});
    return bars;
}

// True for 1, 2, 2.5 or 5 times a power of ten. A step of 0.25 has the scale 0.1 and the multiple
// 2.5.
bool Round(double step)
{
    double scale = std::pow(10.0, std::floor(std::log10(step)));
    double multiple = step / scale;
    // 10 is listed because a step a hair below a power of ten gets the next lower scale, and its
    // multiple comes out just under 10.
    for (double round : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::fabs(multiple - round) < 1e-6)
            return true;
    return false;
}

struct PriceCase {
    const char *name;
    std::vector<ChartBar> bars;
    bool hasPrevious;
    double previous;
    LONG decimals;
};

TEST(ChartLabels, PriceTicksAreFourToSixRoundStepsAroundTheRange)
{
    // The cases stretch the choice of step: a previous close outside the day's closes, differences
    // of a few thousandths, a climb over hundreds, and two with no spread at all.
    const PriceCase cases[] = {
        {"a day of cents", Closes({17.13, 17.52, 17.35}), true, 17.32, 2},
        {"previous close below the day", Closes({78.0, 78.4}), true, 76.9, 2},
        {"a currency", Closes({1.1691, 1.1740}), true, 1.1709, 4},
        {"an index", Closes({24102.1, 24288.4}), false, 0, 2},
        {"a flat line", Closes({5.0, 5.0, 5.0}), false, 0, 2},
        {"pennies", Closes({0.011, 0.013}), false, 0, 3},
        {"a long climb", Closes({12.0, 611.0}), true, 600.0, 2},
        {"one bar", Closes({99.99}), true, 99.99, 2},
    };
    for (const PriceCase &c : cases) {
        ChartLabels labels;
        MakeChartLabels(c.bars, c.hasPrevious, c.previous, c.decimals, labels);
        // Stops here if ticks are missing, since price[1] and the last tick are read below.
        ASSERT_GE(labels.priceTicks, 4) << c.name;
        ASSERT_LE(labels.priceTicks, 6) << c.name;
        double step = labels.price[1].at - labels.price[0].at;
        EXPECT_TRUE(Round(step)) << c.name << ": " << step;
        for (LONG i = 1; i < labels.priceTicks; i++)
            EXPECT_NEAR(labels.price[i].at - labels.price[i - 1].at, step, step * 1e-6) << c.name;
        EXPECT_DOUBLE_EQ(labels.bottom, labels.price[0].at) << c.name;
        EXPECT_DOUBLE_EQ(labels.top, labels.price[labels.priceTicks - 1].at) << c.name;
        double low = c.bars[labels.lowBar].close, high = c.bars[labels.highBar].close;
        // The scale has to take in the previous close as well: with closes from 78.0 and a
        // previous close of 76.9, the bottom may be no higher than 76.9. When it is unknown, the
        // low is compared with itself.
        EXPECT_LE(labels.bottom, std::min(low, c.hasPrevious ? c.previous : low)) << c.name;
        EXPECT_GE(labels.top, std::max(high, c.hasPrevious ? c.previous : high)) << c.name;
        // For the flat line and the single bar, low and high are equal, yet the scale must still
        // have a height.
        EXPECT_LT(labels.bottom, labels.top) << c.name;
        // The text has to give back the tick's value to a thousandth of a step, so a label rounded
        // to too few places fails.
        for (LONG i = 0; i < labels.priceTicks; i++)
            EXPECT_NEAR(std::stod(labels.price[i].text), labels.price[i].at, step * 1e-3) << c.name;
    }
}

TEST(ChartLabels, TheHighTheLowAndThePreviousCloseAreMarked)
{
    ChartLabels labels;
    MakeChartLabels(Closes({17.2, 17.52, 17.13, 17.35}), true, 17.32, 2, labels);
    // highBar and lowBar are indexes into the bars, here 17.52 at 1 and 17.13 at 2.
    EXPECT_EQ(labels.highBar, 1);
    EXPECT_STREQ(labels.highText, "17.52");
    EXPECT_EQ(labels.lowBar, 2);
    EXPECT_STREQ(labels.lowText, "17.13");
    EXPECT_TRUE(labels.hasPreviousClose);
    EXPECT_DOUBLE_EQ(labels.previousClose, 17.32);
    EXPECT_STREQ(labels.previousCloseText, "Prev. close 17.32");

    // The same labels object is used again, so an empty chart has to clear the marks and ticks of
    // the one before.
    MakeChartLabels({}, false, 0, 2, labels);
    EXPECT_EQ(labels.highBar, -1);
    EXPECT_EQ(labels.priceTicks, 0);
    EXPECT_LT(labels.bottom, labels.top) << "an empty plot still has a scale";
}

struct TimeCase {
    const char *range;
    LONG fewest, most; // ticks
    const char *pattern; // what every label looks like: h hour, d date, m month, y year
};

// Tells whether a label has the form the pattern letter stands for, without fixing its exact text.
bool Looks(const char *text, char pattern)
{
    std::string t = text;
    // True when no character other than a digit comes before position to. A text of digits alone
    // gives npos, which is larger than any position.
    auto digits = [&](size_t from, size_t to) { return t.find_first_not_of("0123456789", from) >= to; };
    switch (pattern) {
    case 'h': return t.size() >= 3 && (t.ends_with("am") || t.ends_with("pm")) && digits(0, t.size() - 2);
    case 'd': return t.find('/') != std::string::npos && t.find_first_not_of("0123456789/") == std::string::npos;
    case 'y': return t.size() == 4 && digits(0, 4);
    // A month label is three characters starting with a capital; a four-digit year is accepted
    // among them too.
    default: return (t.size() == 3 && isupper((unsigned char)t[0])) || Looks(text, 'y');
    }
}

TEST(ChartLabels, TimeTicksAreHoursDaysMonthsOrYearsAsTheRangeWants)
{
    const TimeCase cases[] = {
        {"1d", 6, 7, "h"}, {"5d", 5, 5, "d"}, {"1mo", 4, 5, "d"},
        {"6mo", 5, 6, "m"}, {"1y", 11, 12, "m"}, {"5y", 4, 5, "y"},
    };
    const long Monday = 20801; // 12/14/2026
    for (const TimeCase &c : cases) {
        // The service's own answer, as the program reads it.
        std::vector<quoteserver::Bar> served = quoteserver::SimulatedBars("goog", *quoteserver::FindRange(c.range), Monday);
        // The offset is 0 because simulated times are already on the exchange's clock; another
        // value would shift the hours and days that the ticks are made from.
        std::string csv = quoteserver::BarsAnswer(served, 0, 2);
        LONG decimals = 0;
        std::vector<ChartBar> bars = Read(csv, decimals);
        // Equal sizes prove that the reader dropped none of the service's lines.
        ASSERT_EQ(bars.size(), served.size()) << c.range;
        ChartLabels labels;
        MakeChartLabels(bars, false, 0, decimals, labels);
        EXPECT_GE(labels.timeTicks, c.fewest) << c.range;
        EXPECT_LE(labels.timeTicks, c.most) << c.range;
        for (LONG i = 0; i < labels.timeTicks; i++) {
            EXPECT_TRUE(Looks(labels.time[i].text, c.pattern[0])) << c.range << ": " << labels.time[i].text;
            EXPECT_GE(labels.time[i].at, 0) << c.range;
            // Ticks are placed in units of bars, so a position must fall from 0 up to, but not
            // including, the number of bars.
            EXPECT_LT(labels.time[i].at, (double)bars.size()) << c.range;
            if (i > 0) {
                EXPECT_GT(labels.time[i].at, labels.time[i - 1].at) << c.range;
            }
        }
    }
}

} // namespace
