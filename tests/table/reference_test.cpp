// Every form of the scanner (byte by byte, SSE2, AVX2, AVX-512), on one thread (the
// text read whole or in pieces) and cut into stretches on several threads,
// against a plain byte-by-byte reading of the
// table rules on random texts full of separators, quotes, line ends,
// carriage returns, bytes 1 and NULs, of lengths around the 64-byte blocks:
// the text after the cut, the counts and the whole CellIndex must match.
// Start at Reference.
#include "table_fixture.h"

#include <state/state.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <random>

namespace {

struct Expected {
    std::string text; // up to textLength, after the cut
    LONG rows = 0, columns = 0;
    std::vector<LONG> cells;
};

// The two passes as the rules state them, one byte at a time; row ends are
// kept in a list of their own so that a byte 1 of the file stays text.
Expected ByTheRules(const std::string &file)
{
    Expected e;
    e.text = file.substr(0, file.find('\0'));
    const LONG length = static_cast<LONG>(e.text.size()), missing = length + 1;
    std::vector<bool> rowEnd(e.text.size(), false);
    bool quoted = false;
    LONG count = 0;
    for (LONG i = 0; i < length; ++i) {
        char &c = e.text[i];
        if (c == ',' && !quoted) {
            c = 0;
            e.columns = std::max(e.columns, ++count);
        }
        if (c == '\n' && !quoted) {
            rowEnd[i] = true;
            ++e.rows;
            e.columns = std::max(e.columns, ++count);
            count = 0;
        }
        if (c == '"')
            quoted = !quoted;
    }
    e.cells.assign(static_cast<size_t>(e.rows) * e.columns + 1, -999);
    e.cells[0] = 0;
    size_t next = 1;
    LONG row = 0;
    count = 0;
    for (LONG i = 0; i < length && row < e.rows; ++i) {
        if (e.text[i] == 0 || rowEnd[i]) {
            e.cells[next++] = i + 1;
            ++count;
        }
        if (rowEnd[i]) {
            while (count < e.columns) {
                e.cells[next] = i + 1;
                e.cells[next - 1] = missing;
                ++next;
                ++count;
            }
            e.text[i] = 0;
            ++row;
            count = 0;
        }
    }
    return e;
}

std::string RandomText(std::mt19937 &random, size_t length)
{
    static const char alphabet[] = {',', ',', ',', '"', '"', '\n', '\n', '\r', '\001', 'a', 'b', 'c', ' ', '\377'};
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1), rare(0, 400);
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += rare(random) == 0 ? '\0' : alphabet[pick(random)];
    return text;
}

enum Cut { Whole, Pieces, Stretches };

struct ScanWay {
    const char *name;
    LONG form; // SCANNER_*
    Cut cut;   // read and counted whole, in pieces of random sizes on one thread,
               // or in stretches of random sizes on several
};

void PrintTo(const ScanWay &way, std::ostream *out) { *out << way.name; }

// Rows of equal width, the common case the block passes take at full speed,
// now and then broken by a short row, a quoted cell or a carriage return.
std::string RegularText(std::mt19937 &random, size_t length)
{
    static const char *const cells[] = {"a", "", "bc", "\"q,\n\"", "12345", "x\r", "\"\"", "\001"};
    std::uniform_int_distribution<size_t> pick(0, 7), width(1, 9), rare(0, 30);
    size_t columns = width(random);
    std::string text;
    while (text.size() < length) {
        size_t cellsInRow = rare(random) == 0 ? width(random) : columns;
        for (size_t j = 0; j < cellsInRow; ++j)
            text += std::string(cells[pick(random)]) + (j + 1 < cellsInRow ? "," : "\n");
    }
    return text.substr(0, length);
}

class Reference : public TableTest, public ::testing::WithParamInterface<ScanWay> {};

TEST_P(Reference, ScannerMatchesTheByteByByteRules)
{
    if (!SetScannerForm(GetParam().form))
        GTEST_SKIP() << "this processor lacks the instructions";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> length(0, 700), stretch(1, 200);
    for (int round = 0; round < 300; ++round) {
        size_t size = round < 130 ? static_cast<size_t>(round) : length(random);
        std::string file = round % 2 == 0 ? RandomText(random, size) : RegularText(random, size);
        size_t stretchBytes = stretch(random);
        if (GetParam().cut != Whole)
            SetParallelScan(GetParam().cut == Pieces ? SIZE_MAX : 1, stretchBytes);
        // Now and then the stretches' jobs go last first: one that wrote into
        // the next one's share would then leave its mark.
        SetStretchesLastFirst(round % 3 == 2);
        Expected e = ByTheRules(file);
        Show(file);
        SCOPED_TRACE(::testing::PrintToString(file) + " in stretches of " + std::to_string(stretchBytes) +
                     (round % 3 == 2 ? ", last first" : ""));
        ASSERT_EQ(TableInfo.textLength, static_cast<LONG>(e.text.size()));
        ASSERT_EQ(TableInfo.rows, e.rows);
        ASSERT_EQ(TableInfo.columns, e.columns);
        ASSERT_EQ(std::string(TableInfo.text, TableInfo.textLength), e.text);
        ASSERT_EQ(CellIndex(), e.cells);
        ASSERT_EQ(EntryCount(QuoteList), e.rows > 0 ? e.rows - 1 : 0);
    }
}

const ScanWay ScanWays[] = {
    {"Plain", SCANNER_PLAIN, Whole},
    {"Sse2", SCANNER_SSE2, Whole},
    {"Avx2", SCANNER_AVX2, Whole},
    {"Avx512", SCANNER_AVX512, Whole},
    {"PlainPieces", SCANNER_PLAIN, Pieces},
    {"Avx2Pieces", SCANNER_AVX2, Pieces},
    {"Avx512Pieces", SCANNER_AVX512, Pieces},
    {"PlainStretched", SCANNER_PLAIN, Stretches},
    {"Sse2Stretched", SCANNER_SSE2, Stretches},
    {"Avx2Stretched", SCANNER_AVX2, Stretches},
    {"Avx512Stretched", SCANNER_AVX512, Stretches},
};

INSTANTIATE_TEST_SUITE_P(Scanner, Reference, ::testing::ValuesIn(ScanWays),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// Texts whose piece and stretch edges fall on every byte in turn: inside
// quotes, on a line end, between a carriage return and its line end, on a
// short row, in a final line without a line end and just before a NUL. Every
// cut gives what the whole text read at once gives, with the rows the list
// shows.
TEST_F(TableTest, EveryStretchEdgeGivesTheOneThreadResult)
{
    const struct {
        const char *name;
        std::string text;
    } texts[] = {
        {"QuotesAndCrLf", "a,b,c\r\n1,\"x,\r\ny\",3\r\n\"\"\"q\"\"\",,\r\n7,8,9\r\n"},
        {"ShortRowsAndFinalLine", "h1,h2,h3,h4\n\n1\n1,2\n,,,\n\"open\n,\",\ntail,x,y"},
        {"NulInside", std::string("a,b\n\"c\nd\",e\nf,g\0h,i\n", 21)},
        {"LongQuotedCell", "k,v\n\"" + std::string(150, ',') + "\n\",end\nlast,row\n"},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.name);
        SetParallelScan(0, 0);
        Show(t.text);
        const std::vector<LONG> cells = CellIndex();
        const std::string cut(TableInfo.text, TableInfo.textLength);
        const std::vector<DrawnEntry> entries = DrawnEntries();
        const std::vector<std::string> title = DrawnTitle();
        for (size_t stretch = 1; stretch <= 2 * t.text.size(); ++stretch) {
            // Pieces on one thread first, then stretches on several.
            bool pieces = stretch <= t.text.size();
            SetParallelScan(pieces ? SIZE_MAX : 1, pieces ? stretch : stretch - t.text.size());
            SetStretchesLastFirst(stretch % 2 == 1);
            Show(t.text);
            SCOPED_TRACE((pieces ? "pieces of " : "stretches of ") + std::to_string(stretch) +
                         (stretch % 2 == 1 ? ", last first" : ""));
            ASSERT_EQ(CellIndex(), cells);
            ASSERT_EQ(std::string(TableInfo.text, TableInfo.textLength), cut);
            ASSERT_EQ(DrawnEntries(), entries);
            ASSERT_EQ(DrawnTitle(), title);
        }
    }
}

// The public csv-spectrum files (and the fuzzer's other seeds) read as the rules say.
TEST_F(TableTest, SeedFilesMatchTheByteByByteRules)
{
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(TABLE_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Expected e = ByTheRules(file);
        ShowTable(entry.path().c_str());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(TableInfo.rows, e.rows);
        EXPECT_EQ(std::string(TableInfo.text, TableInfo.textLength), e.text);
        EXPECT_EQ(CellIndex(), e.cells);
        ++files;
    }
    EXPECT_GT(files, 10);
}

} // namespace
