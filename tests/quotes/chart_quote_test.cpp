// The chart endpoint's JSON to CSV fields: each tag group of a normal
// equity line by line, four decimals for a currency, the previous close's
// stand-in, null fields, the last trade in the exchange's own time, texts
// that cannot break a row, bad characters that cost only themselves, and
// malformed or hostile answers, which give the symbol's N/A row and never a
// crash.
#include "chart_answers.h"

#include <chart_quote.h>
#include <quotes_model.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using quoteserver::ChartQuote;
using quoteserver::ChartRow;
using quoteserver::ParseChart;
using quoteserver::SplitTagCodes;

// Runs a chart answer the way a quote request does: ParseChart turns the JSON into a ChartQuote,
// SplitTagCodes cuts the requested codes apart, and ChartRow writes one CSV row from both. Tables
// of cases hold a body, the codes and the exact row expected. Where the row alone does not show
// enough, the tests look at the ChartQuote itself. A failed parse still goes to ChartRow, which
// must write a full row for the symbol.
std::string Row(const char *symbol, const std::string &body, const char *codes)
{
    return ChartRow(symbol, ParseChart(body), SplitTagCodes(codes));
}

// A 200 answer holding only these meta fields.
std::string MetaOnly(const std::string &fields)
{
    // The fields are pasted in as they stand, so a case can supply broken JSON as easily as good.
    return R"({"chart":{"result":[{"meta":{)" + fields + R"(}}],"error":null}})";
}

// Enough to make an answer ok, so a case that adds one field to it fails or passes because of that
// field. Without a priceHint it is written with two places, 12.50.
const std::string Price = R"("regularMarketPrice":12.5)";

struct RowCase {
    const char *name;
    const char *body;
    const char *symbol;
    const char *codes;
    // Without the line end, which the test adds.
    const char *line;
};

// Changes are price less base, and percentages are taken of the base: 78.34 - 77.81 is +0.53,
// which is 0.68% of 77.81, and 78.34 - 80.06 is -1.72, which is -2.15% of the 52-week high. For BP
// and the DAX previousClose is absent or null, so chartPreviousClose serves for the previous close
// and the changes from it. A range such as the day's needs both its ends.
const RowCase EquityGroups[] = {
    {"identity", chart_answers::Equity, "csco", "snxc4", R"("CSCO","Cisco Systems, Inc.","NasdaqGS","USD")"},
    {"price and change", chart_answers::Equity, "CSCO", "l1pc1p2c", R"(78.34,77.81,+0.53,"+0.68%","+0.53 - +0.68%")"},
    {"the day", chart_answers::Equity, "CSCO", "ohgmv", R"(77.95,78.90,77.52,"77.52 - 78.90",19282311)"},
    {"52 weeks", chart_answers::Equity, "CSCO", "kjwj5k4j6k5",
     R"(80.06,52.11,"52.11 - 80.06",+26.23,-1.72,"+50.34%","-2.15%")"},
    {"last trade", chart_answers::Equity, "CSCO", "d1t1l", R"("12/19/2025","3:24pm","3:24pm - <b>78.34</b>")"},
    {"codes the source cannot fill", chart_answers::Equity, "CSCO", "ab2ye1r", "N/A,N/A,N/A,N/A,N/A"},
    {"the fields' help example", chart_answers::Equity, "CSCO", "xnsd1t1cl1",
     R"("NasdaqGS","Cisco Systems, Inc.","CSCO","12/19/2025","3:24pm","+0.53 - +0.68%",78.34)"},
    {"currency with four decimals", chart_answers::Currency, "eurusd=x", "sl1pc1p2ohgmvn",
     R"("EURUSD=X",1.1723,1.1709,+0.0014,"+0.12%",1.1709,1.1740,1.1691,"1.1691 - 1.1740",0,"EUR/USD")"},
    {"chart previous close stands in", chart_answers::NoPreviousClose, "bp.L", "spc1p2xc4t1",
     R"("BP.L",428.50,+2.65,"+0.62%","LSE","GBp","4:30pm")"},
    {"null fields are unknown", chart_answers::NullFields, "^gdaxi", "snl1phgmvkjwot1d1",
     R"("^GDAXI",N/A,24288.40,24199.50,N/A,24102.10,N/A,N/A,N/A,18489.91,N/A,N/A,"5:35pm","12/19/2025")"},
};

TEST(ChartRow, WritesEachTagGroupInTheServiceConventions)
{
    for (const RowCase &c : EquityGroups)
        EXPECT_EQ(Row(c.symbol, c.body, c.codes), std::string(c.line) + "\n") << c.name;
}

struct ClockCase {
    const char *name;
    const char *fields;
    const char *line; // d1, t1, l
};

// The offset is added before the time is split into date and clock, so it can move the date:
// 1767223800 + 3600 is 1800 seconds into 1/1/2026, and 1767232800 - 18000 is 9:00pm on 12/31/2025.
// An offset without a time gives N/A for all three codes.
const ClockCase Clocks[] = {
    {"noon", R"("regularMarketTime":1766145600,"gmtoffset":0)", R"("12/19/2025","12:00pm","12:00pm - <b>1.00</b>")"},
    {"just after midnight", R"("regularMarketTime":1766102700,"gmtoffset":0)",
     R"("12/19/2025","12:05am","12:05am - <b>1.00</b>")"},
    {"east of UTC into the new year", R"("regularMarketTime":1767223800,"gmtoffset":3600)",
     R"("1/1/2026","12:30am","12:30am - <b>1.00</b>")"},
    {"west of UTC back into the old year", R"("regularMarketTime":1767232800,"gmtoffset":-18000)",
     R"("12/31/2025","9:00pm","9:00pm - <b>1.00</b>")"},
    {"no offset is UTC", R"("regularMarketTime":1767232800)", R"("1/1/2026","2:00am","2:00am - <b>1.00</b>")"},
    {"no time", R"("gmtoffset":3600)", "N/A,N/A,N/A"},
};

TEST(ChartRow, LastTradeIsInTheExchangesOwnTime)
{
    for (const ClockCase &c : Clocks)
        EXPECT_EQ(Row("X", MetaOnly(std::string(c.fields) + R"(,"regularMarketPrice":1)"), "d1t1l"),
                  std::string(c.line) + "\n")
            << c.name;
}

TEST(ChartRow, TextsAreQuotedAndCannotBreakTheRow)
{
    // In this raw string the backslashes belong to the JSON, so it is the parser that produces the
    // quotes, the newline and the control character.
    std::string body = MetaOnly(R"("regularMarketPrice":1,"longName":"Say \"Hi\", Inc.\nNext","currency":"\u0001EUR")");
    // Quotes are doubled as CSV requires, and a newline or control character becomes one question
    // mark, so the row stays on one line. The symbol is the one asked for, in capitals, since this
    // body has none.
    EXPECT_EQ(Row("a\"b", body, "snc4"), "\"A\"\"B\",\"Say \"\"Hi\"\", Inc.?Next\",\"?EUR\"\n");

    // A long name is cut to a whole number of characters (here two bytes each).
    std::string longName;
    // 200 bytes in all, well over the 128 that a name may keep.
    for (int i = 0; i < 100; i++)
        longName += "\u00e9";
    ChartQuote quote = ParseChart(MetaOnly(R"("regularMarketPrice":1,"longName":")" + longName + "\""));
    ASSERT_TRUE(quote.ok);
    // The optional is dereferenced below, which is undefined when it is empty.
    ASSERT_TRUE(quote.name.has_value());
    EXPECT_LE(quote.name->size(), 128u);
    EXPECT_EQ(quote.name->size() % 2, 0u) << "no half character at the end";
}

// A bad character costs only itself: the quote keeps its price and its
// other texts. Names as they stand in the JSON, and as they are written.
struct CharacterCase {
    const char *name;
    // Placed between the JSON quotes unescaped, so it may hold raw bytes as well as escapes.
    std::string json;
    const char *written;
};

// A control character becomes one question mark, however it is written. Malformed UTF-8 becomes
// U+FFFD for each bad byte: two for the overlong slash, three for the encoded surrogate. An
// escaped half pair gives a single one. After an escaped backslash, ud83d is plain text and must
// stay so. Some literals are split because a hex escape would otherwise take in the letter after
// it.
const CharacterCase Characters[] = {
    {"C1 controls, escaped and as UTF-8", "A\\u0085B\xc2\x9f\\u0080C", "A?B??C"},
    {"C0 controls, escaped and raw", "A\\u0000B\\u001bC\x01" "D\tE", "A?B?C?D?E"},
    {"DEL", "A\x7f" "B", "A?B"},
    {"a Latin-1 byte", "Caf\xe9", "Caf\xef\xbf\xbd"},
    {"a character cut short at the end", "Caf\xc3", "Caf\xef\xbf\xbd"},
    {"an overlong slash", "A\xc0\xaf" "B", "A\xef\xbf\xbd\xef\xbf\xbd" "B"},
    {"a surrogate written as UTF-8", "A\xed\xa0\x80", "A\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"half a surrogate pair, escaped", "A\\ud83d B\\ude00", "A\xef\xbf\xbd B\xef\xbf\xbd"},
    {"a whole pair, escaped", "A\\ud83d\\ude00", "A\xf0\x9f\x98\x80"},
    {"half a pair beside an escaped backslash", "A\\\\ud83d", "A\\ud83d"},
    {"well-formed text is kept", "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x98\x80",
     "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x98\x80"},
};

TEST(ChartRow, BadCharactersInTextsAreReplacedAndTheQuoteKept)
{
    for (const CharacterCase &c : Characters) {
        // The price stands before the bad name and the currency after it, so the row shows that
        // reading goes on past the damage.
        std::string body = MetaOnly(Price + R"(,"longName":")" + c.json + R"(","currency":"EUR")");
        EXPECT_EQ(Row("X", body, "snl1c4"), "\"X\",\"" + std::string(c.written) + "\",12.50,\"EUR\"\n") << c.name;
    }
}

TEST(ChartRow, ChangesHaveTheirSignAndSensiblePercentages)
{
    // The difference is about -0.0000001, which rounds to zero and must be written +0.00, not
    // -0.00.
    EXPECT_EQ(Row("X", MetaOnly(R"("regularMarketPrice":10.1,"previousClose":10.1000001)"), "c1p2c"),
              "+0.00,\"+0.00%\",\"+0.00 - +0.00%\"\n");
    // The change alone needs no division and is still given. The code c contains the percentage,
    // so it is N/A as a whole.
    EXPECT_EQ(Row("X", MetaOnly(R"("regularMarketPrice":10.1,"previousClose":0)"), "c1p2c"), "+10.10,N/A,N/A\n")
        << "no percentage of a zero close";
    // The quotient here is finite, around 1e301, so a check for infinity alone would let it
    // through.
    EXPECT_EQ(Row("X", MetaOnly(R"("regularMarketPrice":10.1,"previousClose":1e-300)"), "c1p2c"), "+10.10,N/A,N/A\n")
        << "nor one beyond any sense";
}

// As many closing as opening brackets, so the text is valid JSON and only its depth can be the
// reason for refusing it.
std::string Nested(int depth)
{
    return std::string((size_t)depth, '[') + std::string((size_t)depth, ']');
}

struct FailureCase {
    const char *name;
    std::string body;
};

// The 200000 levels would exhaust the stack of a parser that recurses without a limit, and 40
// levels inside meta are already refused. 1e400 does not fit in a double, while 1e300 does and is
// refused for its size. A wrong type or an impossible value in one field fails the whole answer,
// even where the price is good; only the price itself must be present and not null.
const FailureCase Failures[] = {
    {"empty body", ""},
    {"not JSON", "<html><body>Too Many Requests</body></html>"},
    {"cut off", std::string(chart_answers::Equity).substr(0, 300)},
    {"an array at the top", "[1,2,3]"},
    {"nesting far too deep", Nested(200000)},
    {"nesting deep inside meta", MetaOnly(Price + R"(,"extra":)" + Nested(40))},
    {"a number too large for a double", MetaOnly(R"("regularMarketPrice":1e400)")},
    {"a price far beyond any price", MetaOnly(R"("regularMarketPrice":1e300)")},
    {"a volume beyond any volume", MetaOnly(Price + R"(,"regularMarketVolume":123456789012345678901234567890)")},
    {"a price as text", MetaOnly(R"("regularMarketPrice":"12.5")")},
    {"a name as a number", MetaOnly(Price + R"(,"longName":12)")},
    {"a price hint beyond reason", MetaOnly(Price + R"(,"priceHint":99)")},
    {"a negative time", MetaOnly(Price + R"(,"regularMarketTime":-5)")},
    {"an offset of days", MetaOnly(Price + R"(,"regularMarketTime":1766145600,"gmtoffset":900000)")},
    {"opens that are texts", R"({"chart":{"result":[{"meta":{)" + Price + R"(},"indicators":{"quote":[{"open":["a"]}]}}]}})"},
    {"indicators as a list", R"({"chart":{"result":[{"meta":{)" + Price + R"(},"indicators":[1]}]}})"},
    {"meta as a list", R"({"chart":{"result":[{"meta":[1]}]}})"},
    {"chart as text", R"({"chart":"none"})"},
    {"an empty result", R"({"chart":{"result":[],"error":null}})"},
    {"a null result", chart_answers::NotFound},
    {"a null price", MetaOnly(R"("regularMarketPrice":null,"longName":"X")")},
    {"no price", MetaOnly(R"("longName":"X")")},
};

TEST(ChartQuote, MalformedOrHostileAnswersGiveTheSymbolsNotAvailableRow)
{
    for (const FailureCase &c : Failures) {
        ChartQuote quote = ParseChart(c.body);
        EXPECT_FALSE(quote.ok) << c.name;
        EXPECT_FALSE(quote.failure.empty()) << c.name;
        // The symbol comes from the request, so it is known even when nothing could be read. Each
        // remaining code gives N/A, which keeps the number of columns the same as for a good
        // answer.
        EXPECT_EQ(ChartRow("X", quote, SplitTagCodes("sl1nv")), "\"X\",N/A,N/A,N/A\n") << c.name;
    }
}

} // namespace
