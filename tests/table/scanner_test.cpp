// ShowTable on small texts: the counts, the CellIndex, the list format, and
// the title row and entries as the list draws them, for a table of named
// cases; then the refusals (failed load, no memory for the index), wide
// tables and long paths. Start at the ScanCases table.
#include "table_fixture.h"

#include <state/state.h>
#include <mui/NList_mcc.h>

#include <cstring>

namespace {

struct ScanCase {
    const char *name;
    std::string input;
    LONG rows, columns, textLength;
    std::vector<LONG> cells;
    std::vector<std::string> title;                 // empty: no title row to draw
    std::vector<std::vector<std::string>> entries;  // values are 2, 3, ... in order
};

const ScanCase ScanCases[] = {
    {"MissingCellShowsEmpty", "a,b\nd\n", 2, 2, 6, {0, 2, 4, 7, 6}, {"a", "b"}, {{"d", ""}}},
    {"FullRows", "a,b\nd,e\n", 2, 2, 8, {0, 2, 4, 6, 8}, {"a", "b"}, {{"d", "e"}}},
    {"EmptyLineIsARow", "a,b\n\nd,e\n", 3, 2, 9, {0, 2, 4, 10, 5, 7, 9}, {"a", "b"}, {{"", ""}, {"d", "e"}}},
    {"QuotedSeparatorStaysInCell", "\"x,y\",z\n", 1, 2, 8, {0, 6, 8}, {"\"x,y\"", "z"}, {}},
    {"QuotedLineEndStaysInCell", "h\n\"a\nb\",c\n", 2, 2, 10, {0, 11, 2, 8, 10}, {"h", ""}, {{"\"a\nb\"", "c"}}},
    {"LoneQuoteTurnsTheRestIntoText", "a,b\n\"c,d\ne,f\n", 1, 2, 13, {0, 2, 4}, {"a", "b"}, {}},
    {"CarriageReturnStaysInLastCell", "a,b\r\nc,d\r\n", 2, 2, 10, {0, 2, 5, 7, 10}, {"a", "b\r"}, {{"c", "d\r"}}},
    {"FinalLineWithoutLineEndIsDropped", "a\nb,c,d", 1, 2, 7, {0, 8, 2}, {"a", ""}, {}},
    {"NoLineEndNoRow", "a,b,c", 0, 2, 5, {0}, {}, {}},
    {"EmptyFile", "", 0, 0, 0, {0}, {}, {}},
    {"FirstRowIsAlwaysTitle", "1,2\n3,4\n5,6\n", 3, 2, 12, {0, 2, 4, 6, 8, 10, 12}, {"1", "2"}, {{"3", "4"}, {"5", "6"}}},
    {"NulEndsTheTable", std::string("a,b\nc\0d,e\n", 10), 1, 2, 5, {0, 2, 4}, {"a", "b"}, {}},
    {"FileByteOneIsText", "a\001b,c\n\001,d\n", 2, 2, 10, {0, 4, 6, 8, 10}, {"a\001b", "c"}, {{"\001", "d"}}},
    {"ShortTitleRow", "a\nb,c\n", 2, 2, 6, {0, 7, 2, 4, 6}, {"a", ""}, {{"b", "c"}}},
    {"EmptyCells", ",\n,,\n", 2, 3, 5, {0, 1, 6, 2, 3, 4, 5}, {"", "", ""}, {{"", "", ""}}},
    {"OnlyTitleRow", "x,y\n", 1, 2, 4, {0, 2, 4}, {"x", "y"}, {}},
    // From the csv-spectrum collection.
    {"SpectrumEscapedQuotes", "a,b\n1,\"ha \"\"ha\"\" ha\"\n3,4\n", 3, 2, 25, {0, 2, 4, 6, 21, 23, 25}, {"a", "b"},
     {{"1", "\"ha \"\"ha\"\" ha\""}, {"3", "4"}}},
    {"SpectrumNewlinesCrlf", "a,b,c\r\n1,2,3\r\n\"Once upon \r\na time\",5,6\r\n7,8,9\r\n", 4, 3, 47,
     {0, 2, 4, 7, 9, 11, 14, 35, 37, 40, 42, 44, 47}, {"a", "b", "c\r"},
     {{"1", "2", "3\r"}, {"\"Once upon \r\na time\"", "5", "6\r"}, {"7", "8", "9\r"}}},
    {"QuotedEmptyCell", "\"\",b\n", 1, 2, 5, {0, 3, 5}, {"\"\"", "b"}, {}},
};

// Shown in test names and failure messages in place of the case's bytes.
void PrintTo(const ScanCase &c, std::ostream *out) { *out << c.name; }

class ScannerCase : public TableTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScannerCase, IndexesAndListsTheRows)
{
    const ScanCase &c = GetParam();
    Show(c.input);
    SCOPED_TRACE(::testing::PrintToString(c.input));
    ASSERT_EQ(LoadError, 0);
    EXPECT_EQ(TableInfo.rows, c.rows);
    EXPECT_EQ(TableInfo.columns, c.columns);
    EXPECT_EQ(TableInfo.textLength, c.textLength);
    EXPECT_EQ(TableInfo.missingCell, c.textLength + 1);
    EXPECT_EQ(TableInfo.titleRow, 1);
    EXPECT_EQ(CellIndex(), c.cells);

    std::string format;
    for (LONG j = 0; j < c.columns; ++j)
        format += "BAR,";
    EXPECT_EQ(ListFormatOf(QuoteList), c.rows > 0 ? format : "");

    if (!c.title.empty()) {
        EXPECT_EQ(DrawnTitle(), c.title);
    }
    std::vector<DrawnEntry> expected;
    for (size_t k = 0; k < c.entries.size(); ++k)
        expected.push_back({k + 2, c.entries[k]});
    EXPECT_EQ(DrawnEntries(), expected);
}

INSTANTIATE_TEST_SUITE_P(Scanner, ScannerCase, ::testing::ValuesIn(ScanCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

using Scanner = TableTest;

// Every unquoted separator and line end is a NUL now; quotes and what lies
// between them are as in the file.
TEST_F(Scanner, CutsTheTextInPlace)
{
    Show("a,\"b,c\nd\",e\nf\n");
    std::string text(TableInfo.text, TableInfo.textLength);
    EXPECT_EQ(text, std::string("a\0\"b,c\nd\"\0e\0f\0", 14));
}

TEST_F(Scanner, NoRowLeavesFormatAndTitleAlone)
{
    Show("a,b\nc,d\n");
    Show("p,q,r");
    EXPECT_EQ(TableInfo.rows, 0);
    EXPECT_EQ(ListFormatOf(QuoteList), "BAR,BAR,");
    EXPECT_EQ(EntryCount(QuoteList), 0);
    // A title request finds no row 0 and leaves the slots as they were.
    CONST_STRPTR slots[4] = {ProgramName, "x", "y", "z"};
    CallHookPkt(&DisplayRowHook, slots, nullptr);
    EXPECT_EQ(slots[0], ProgramName);
    EXPECT_STREQ(slots[1], "x");
    EXPECT_STREQ(slots[3], "z");
}

TEST_F(Scanner, WindowTitleNamesTheFile)
{
    std::string path = Show("a\n");
    EXPECT_EQ(std::string(WindowTitle), "Tickerlens - " + path);
    IPTR title = 0;
    GetAttr(MUIA_Window_Title, MainWindow, &title);
    EXPECT_EQ(reinterpret_cast<char *>(title), WindowTitle);
}

TEST_F(Scanner, FailedLoadLeavesEverythingAsItWas)
{
    Show("a,b\nd,e\nf\n");
    struct TableInfoRecord before = TableInfo;
    std::vector<LONG> cells = CellIndex();
    std::string title(WindowTitle);
    auto entries = DrawnEntries();

    for (std::string missing : {home + "/none.csv", home}) {
        ShowTable(missing.c_str());
        EXPECT_EQ(LoadError, LOADERR_NOTFOUND) << missing;
        EXPECT_EQ(memcmp(&before, &TableInfo, sizeof before), 0) << missing;
        EXPECT_EQ(CellIndex(), cells);
        EXPECT_EQ(std::string(WindowTitle), title);
        EXPECT_EQ(DrawnTitle(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(DrawnEntries(), entries);
    }
}

TEST_F(Scanner, RefillReplacesTheWholeTable)
{
    Show("a,b,c\n1,2,3\n4\n");
    Show("x\ny\n", "second.csv");
    EXPECT_EQ(CellIndex(), (std::vector<LONG>{0, 2, 4}));
    EXPECT_EQ(ListFormatOf(QuoteList), "BAR,");
    EXPECT_EQ(DrawnTitle(), std::vector<std::string>{"x"});
    EXPECT_EQ(DrawnEntries(), (std::vector<DrawnEntry>{{2, {"y"}}}));
    IPTR disabled = TRUE;
    GetAttr(MUIA_Disabled, QuoteListview, &disabled);
    EXPECT_FALSE(disabled);
}

// The format grows with the table instead of being cut at 255 columns.
TEST_F(Scanner, WideTablesKeepEveryColumn)
{
    for (LONG columns : {255, 256, 300}) {
        std::string row;
        for (LONG j = 0; j < columns; ++j)
            row += (j ? "," : "") + std::to_string(j);
        Show(row + "\n" + row + "\n");
        std::string format;
        for (LONG j = 0; j < columns; ++j)
            format += "BAR,";
        EXPECT_EQ(ListFormatOf(QuoteList), format) << columns;
        std::vector<std::string> title = DrawnTitle();
        ASSERT_EQ(title.size(), static_cast<size_t>(columns));
        EXPECT_EQ(title.back(), std::to_string(columns - 1));
        EXPECT_EQ(DrawnEntries().at(0).cells.back(), std::to_string(columns - 1));
    }
}

// The title is cut to its buffer: paths that make the title 255, 256 and 257
// characters long.
TEST_F(Scanner, LongPathIsCutToTheTitleBuffer)
{
    const size_t prefix = strlen("Tickerlens - ");
    for (size_t total : {WINDOW_TITLE_SIZE - 1, WINDOW_TITLE_SIZE, WINDOW_TITLE_SIZE + 1}) {
        std::string folder = home + "/";
        size_t nameLength = total - prefix - folder.size();
        std::string path = WriteFile(std::string(nameLength, 'n'), "a\n");
        ASSERT_EQ(prefix + path.size(), total);
        ShowTable(path.c_str());
        std::string expected = ("Tickerlens - " + path).substr(0, WINDOW_TITLE_SIZE - 1);
        EXPECT_EQ(std::string(WindowTitle), expected) << total;
        EXPECT_EQ(TableInfo.rows, 1);
    }
}

// The index the table would need is refused before it is allocated: the
// list stays empty, nothing can read an index that is not there, and the
// next table shows as usual.
struct RefusedIndex {
    const char *name;
    std::string input;
    unsigned long long budget;
};

std::string Wide(size_t rows, size_t columns)
{
    return std::string(columns - 1, ',') + "\n" + std::string(rows - 1, '\n');
}

const RefusedIndex RefusedIndexes[] = {
    {"OverTheBudget", "a,b\nc,d\n", 16},
    {"ElementsBeyond32Bits", Wide(70000, 70000), 0},
    {"DenseIndexOfOneWideRow", Wide(100000, 5000), 1ULL << 30},
};

// Shown in test names and failure messages in place of the case's bytes.
void PrintTo(const RefusedIndex &c, std::ostream *out) { *out << c.name; }

class RefusedIndexCase : public TableTest, public ::testing::WithParamInterface<RefusedIndex> {};

TEST_P(RefusedIndexCase, ReportsMemoryAndShowsNoRows)
{
    Show("old,table\n1,2\n", "old.csv");
    SetCellIndexBudget(GetParam().budget);
    testing::internal::CaptureStdout();
    std::string path = Show(GetParam().input);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MUI Memory error...\n");
    EXPECT_EQ(TableInfo.rows, 0);
    EXPECT_EQ(TableInfo.columns, 0);
    EXPECT_EQ(EntryCount(QuoteList), 0);
    EXPECT_EQ(std::string(WindowTitle), "Tickerlens - " + path);
    IPTR disabled = TRUE;
    GetAttr(MUIA_Disabled, QuoteListview, &disabled);
    EXPECT_FALSE(disabled);
    CONST_STRPTR slots[2] = {ProgramName, "kept"};
    CallHookPkt(&DisplayRowHook, slots, nullptr);
    EXPECT_STREQ(slots[1], "kept");

    SetCellIndexBudget(0);
    Show("x\ny\n", "next.csv");
    EXPECT_EQ(DrawnEntries(), (std::vector<DrawnEntry>{{2, {"y"}}}));
}

INSTANTIATE_TEST_SUITE_P(Scanner, RefusedIndexCase, ::testing::ValuesIn(RefusedIndexes),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
