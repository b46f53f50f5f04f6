// The vector scanner against a plain byte-by-byte reading of the table rules
// on random texts full of separators, quotes, line ends, carriage returns,
// bytes 1 and NULs, of lengths around the 64-byte blocks: the text after the
// cut, the counts and the whole CellIndex must match, for both scanners.
// Start at Reference.
#include "table_fixture.h"

#include <state/state.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

class Reference : public TableTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Reference, ScannerMatchesTheByteByByteRules)
{
    SetPlainScanner(GetParam());
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> length(0, 700);
    for (int round = 0; round < 300; ++round) {
        std::string file = RandomText(random, round < 130 ? static_cast<size_t>(round) : length(random));
        Expected e = ByTheRules(file);
        Show(file);
        SCOPED_TRACE(::testing::PrintToString(file));
        ASSERT_EQ(TableInfo.textLength, static_cast<LONG>(e.text.size()));
        ASSERT_EQ(TableInfo.rows, e.rows);
        ASSERT_EQ(TableInfo.columns, e.columns);
        ASSERT_EQ(std::string(TableInfo.text, TableInfo.textLength), e.text);
        ASSERT_EQ(CellIndex(), e.cells);
        ASSERT_EQ(EntryCount(QuoteList), e.rows > 0 ? e.rows - 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scanner, Reference, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Plain" : "Vector"; });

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
