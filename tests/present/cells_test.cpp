// How a table cell reads, the rule both views paint by: one table of cells
// as a quote service sends them, with the text painted, the bold stretches,
// the alignment and the tint, with tidy cells on and off.
#include <platform/present.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::present::Align;
using platform::present::CellLook;
using platform::present::TableLook;
using platform::present::TextSpan;
using platform::present::Tint;

// The first five fields go into LookOfText and the last four are what must come back. Rows fill
// them by position, so a new field belongs at the end or every row has to change.
struct CellCase {
    const char *name;
    std::string sent;
    bool tidy, swapTints, numberColumn;
    std::string text;                  // as painted
    // Start and length of each stretch, counted in the painted text once the tags are gone:
    // "4:00pm - " takes 9 characters, so {9, 6} covers 220.69.
    std::vector<std::pair<size_t, size_t>> bold;
    Align align;
    Tint tint;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CellCase; without it a failing case would be printed as raw bytes.
void PrintTo(const CellCase &c, std::ostream *out) { *out << c.name << " [" << c.sent << "]"; }

// All of these are plain bools, so the compiler won't notice two of them swapped in a row; keep
// the order tidy, swapTints, numberColumn.
const bool Tidy = true, AsSent = false, Swapped = true, Plain = false, Numbers = true, Texts = false;
const Align L = Align::Left, R = Align::Right;

// Alignment and tint are judged apart. A cell goes right when its whole text is a number, with
// digits on both sides of any point, or when it is N/A in a column of numbers. The tint needs only
// a sign with a digit after it at the start, so "-0.24 - -1.49%" is red yet stays left. With tidy
// off none of this applies, not even in a column of numbers.
const CellCase CellCases[] = {
    {"QuotedText", "\"NasdaqNM\"", Tidy, Plain, Texts, "NasdaqNM", {}, L, Tint::None},
    {"QuotedTextWithASeparator", "\"Goog, Inc.\"", Tidy, Plain, Texts, "Goog, Inc.", {}, L, Tint::None},
    {"DoubledQuotesInside", "\"Say \"\"hi\"\"\"", Tidy, Plain, Texts, "Say \"hi\"", {}, L, Tint::None},
    {"EmptyQuotes", "\"\"", Tidy, Plain, Texts, "", {}, L, Tint::None},
    {"LoneQuote", "\"", Tidy, Plain, Texts, "\"", {}, L, Tint::None},
    {"QuoteOnlyAtTheStart", "\"abc", Tidy, Plain, Texts, "\"abc", {}, L, Tint::None},
    {"QuotesNotAroundTheWhole", "a \"b\"", Tidy, Plain, Texts, "a \"b\"", {}, L, Tint::None},
    {"CarriageReturnOfTheRowEnd", "16.34\r", Tidy, Plain, Texts, "16.34", {}, R, Tint::None},
    {"QuotedBeforeTheCarriageReturn", "\"BP\"\r", Tidy, Plain, Texts, "BP", {}, L, Tint::None},
    {"BoldMarkup", "4:00pm - <b>220.69</b>", Tidy, Plain, Texts, "4:00pm - 220.69", {{9, 6}}, L, Tint::None},
    {"BoldNumberAlone", "<b>220.69</b>", Tidy, Plain, Texts, "220.69", {{0, 6}}, R, Tint::None},
    {"BoldInCapitals", "<B>up</B> and <b>on</b>", Tidy, Plain, Texts, "up and on", {{0, 2}, {7, 2}}, L, Tint::None},
    {"BoldLeftOpen", "<b>open", Tidy, Plain, Texts, "<b>open", {}, L, Tint::None},
    {"OtherMarkupStands", "<i>x</i> <br>", Tidy, Plain, Texts, "<i>x</i> <br>", {}, L, Tint::None},
    {"PlainNumber", "16.34", Tidy, Plain, Texts, "16.34", {}, R, Tint::None},
    {"WholeNumber", "1234567", Tidy, Plain, Texts, "1234567", {}, R, Tint::None},
    {"Rise", "+0.24", Tidy, Plain, Texts, "+0.24", {}, R, Tint::Green},
    {"Fall", "-0.02", Tidy, Plain, Texts, "-0.02", {}, R, Tint::Red},
    {"PercentRise", "+1.49%", Tidy, Plain, Texts, "+1.49%", {}, R, Tint::Green},
    {"Percent", "12.5%", Tidy, Plain, Texts, "12.5%", {}, R, Tint::None},
    {"QuotedChangeAndPercent", "\"-0.24 - -1.49%\"", Tidy, Plain, Texts, "-0.24 - -1.49%", {}, L, Tint::Red},
    {"DashAlone", "-", Tidy, Plain, Texts, "-", {}, L, Tint::None},
    {"SignBeforeALetter", "+a", Tidy, Plain, Texts, "+a", {}, L, Tint::None},
    {"NoDigitsAfterThePoint", "1.", Tidy, Plain, Texts, "1.", {}, L, Tint::None},
    {"NoDigitsBeforeThePoint", ".5", Tidy, Plain, Texts, ".5", {}, L, Tint::None},
    {"TwoPoints", "1.2.3", Tidy, Plain, Texts, "1.2.3", {}, L, Tint::None},
    {"Blank", " 12", Tidy, Plain, Texts, " 12", {}, L, Tint::None},
    {"Empty", "", Tidy, Plain, Texts, "", {}, L, Tint::None},
    {"NotAvailableInAColumnOfNumbers", "N/A", Tidy, Plain, Numbers, "N/A", {}, R, Tint::None},
    {"NotAvailableAmongTexts", "N/A", Tidy, Plain, Texts, "N/A", {}, L, Tint::None},
    {"QuotedNotAvailable", "\"N/A\"", Tidy, Plain, Numbers, "N/A", {}, R, Tint::None},
    {"RiseSwapped", "+0.24", Tidy, Swapped, Texts, "+0.24", {}, R, Tint::Red},
    {"FallSwapped", "-0.02", Tidy, Swapped, Texts, "-0.02", {}, R, Tint::Green},
    {"AsSentKeepsQuotes", "\"NasdaqNM\"", AsSent, Plain, Texts, "\"NasdaqNM\"", {}, L, Tint::None},
    {"AsSentKeepsMarkup", "<b>220.69</b>", AsSent, Plain, Numbers, "<b>220.69</b>", {}, L, Tint::None},
    {"AsSentKeepsTheCarriageReturn", "16.34\r", AsSent, Plain, Numbers, "16.34\r", {}, L, Tint::None},
    {"AsSentNumbersStayLeftAndPlain", "+0.24", AsSent, Plain, Numbers, "+0.24", {}, L, Tint::None},
};

class CellRule : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellRule, ReadsAsItIsPainted)
{
    const CellCase &c = GetParam();
    TableLook table;
    table.tidy = c.tidy;
    table.swapTints = c.swapTints;
    CellLook look = platform::present::LookOfText(c.sent.c_str(), table, c.numberColumn);
    EXPECT_EQ(look.text, c.text);
    // Copied into pairs because those can be compared and printed; the order counts too, so
    // stretches must come from left to right.
    std::vector<std::pair<size_t, size_t>> bold;
    for (const TextSpan &span : look.bold)
        bold.push_back({span.start, span.length});
    EXPECT_EQ(bold, c.bold);
    EXPECT_EQ(look.align, c.align);
    EXPECT_EQ(look.tint, c.tint);
    // Holds for rows short enough to be read whole; the long cell has its own test below.
    EXPECT_FALSE(look.cut);
}

// The case name becomes the end of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cells, CellRule, ::testing::ValuesIn(CellCases),
                         [](const ::testing::TestParamInfo<CellCase> &caseInfo) { return std::string(caseInfo.param.name); });

// A cell longer than the look reads: cut at a character's start, its opening
// quote taken off, whatever follows past the cut.
TEST(CellRuleLong, IsCutAtACharacterAndLosesItsOpeningQuote)
{
    // With N for CellLookBytes, the quote is byte 0, the letters are bytes 1 to N-2, and the two
    // bytes of é are N-1 and N. A cut after N bytes would therefore fall inside the é.
    std::string sent = "\"" + std::string(platform::present::CellLookBytes - 2, 'a') + "\xc3\xa9" + "tail\"";
    CellLook look = platform::present::LookOfText(sent.c_str(), TableLook(), false);
    EXPECT_TRUE(look.cut);
    // The closing quote lies past the cut, so the opening one goes without its partner being seen,
    // unlike the short "abc case in the table, which keeps its quote.
    EXPECT_EQ(look.text, std::string(platform::present::CellLookBytes - 2, 'a'));
    TableLook asSent;
    asSent.tidy = false;
    look = platform::present::LookOfText(sent.c_str(), asSent, false);
    EXPECT_TRUE(look.cut);
    // As sent, the quote stays and counts: 1 + (N-2) letters gives N-1 bytes.
    EXPECT_EQ(look.text, sent.substr(0, platform::present::CellLookBytes - 1)) << "the é is not split";
}

} // namespace
