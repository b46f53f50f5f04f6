// LoadTextFile on real files: contents that come back byte for byte, paths
// that fail with their code and text (missing, a folder, a FIFO, too large
// for 32-bit positions), volume paths, and LoadError set anew by every call;
// how much of a large buffer may ask for huge pages, a table loaded in small
// pages once huge ones come slowly, and large buffers handed back. Start at
// LoadedFiles.
#include "table_fixture.h"

#include <table/scan.h>

#include <platform/volumes.h>
#include <state/state.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LoadedFile {
    const char *name;
    std::string bytes;
    size_t patternSize = 0; // above 0: the bytes are Pattern(patternSize), made when the case runs
};

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

const LoadedFile LoadedFiles[] = {
    {"EmptyFileIsOneNul", ""},
    {"SmallTable", "a,b\nd\n"},
    {"NulBytesAreReadWhole", std::string("a\0b\0\0c", 6)},
    {"ErrorTextAsContentIsNoError", "File not found"},
    {"EveryByteValue", "", 256 * 3},
    // Made in every process of the test program, its 5 MiB would cost each a tenth of a second.
    {"LargerThanTheHugePageThreshold", "", 5 * 1024 * 1024 + 3},
};

// Shown in test names and failure messages in place of the case's bytes.
void PrintTo(const LoadedFile &c, std::ostream *out) { *out << c.name; }

class LoaderFile : public TableTest, public ::testing::WithParamInterface<LoadedFile> {};

TEST_P(LoaderFile, ComesBackByteForByte)
{
    const std::string bytes = GetParam().patternSize ? Pattern(GetParam().patternSize) : GetParam().bytes;
    std::string path = WriteFile("file", bytes);
    char *buffer = LoadTextFile(path.c_str());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(LoadError, LOADERR_NONE);
    EXPECT_EQ(memcmp(buffer, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(buffer[bytes.size()], '\0');
    free(buffer);
}

INSTANTIATE_TEST_SUITE_P(Loader, LoaderFile, ::testing::ValuesIn(LoadedFiles),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// Each failure gives its code and, as the buffer's content, the text the user sees.
struct FailingPath {
    const char *name;
    LONG code;
    const char *text;
    std::string (*make)(const std::string &home);
};

std::string SparseFile(const std::string &home, off_t size)
{
    std::string path = home + "/sparse";
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
    return path;
}

const FailingPath FailingPaths[] = {
    {"MissingFile", LOADERR_NOTFOUND, "File not found", [](const std::string &home) { return home + "/none.csv"; }},
    {"MissingFolder", LOADERR_NOTFOUND, "File not found",
     [](const std::string &home) { return home + "/no/such/file"; }},
    {"Folder", LOADERR_NOTFOUND, "File not found", [](const std::string &home) { return home; }},
    {"Fifo", LOADERR_NOTFOUND, "File not found",
     [](const std::string &home) {
         std::string path = home + "/fifo";
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
     }},
    // sysfs gives every file a size of one page and far fewer bytes.
    {"FewerBytesThanItsSize", LOADERR_NOTFOUND, "File not found",
     [](const std::string &) { return std::string("/sys/devices/system/cpu/online"); }},
    {"TwoGiB", LOADERR_MEMORY, "Memory Error", [](const std::string &home) { return SparseFile(home, 1LL << 31); }},
    // textLength + 1 must still fit a signed 32-bit position.
    {"TwoGiBLessOne", LOADERR_MEMORY, "Memory Error",
     [](const std::string &home) { return SparseFile(home, (1LL << 31) - 1); }},
};

// Shown in test names and failure messages in place of the case's bytes.
void PrintTo(const FailingPath &c, std::ostream *out) { *out << c.name; }

class LoaderFailure : public TableTest, public ::testing::WithParamInterface<FailingPath> {};

TEST_P(LoaderFailure, GivesTheCodeAndItsText)
{
    std::string path = GetParam().make(home);
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && path.rfind("/sys/", 0) == 0 && info.st_size == 0)
        GTEST_SKIP() << path << " shows no size here";
    char *buffer = LoadTextFile(path.c_str());
    EXPECT_EQ(LoadError, GetParam().code);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, GetParam().text);
    free(buffer);
}

INSTANTIATE_TEST_SUITE_P(Loader, LoaderFailure, ::testing::ValuesIn(FailingPaths),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

using Loader = TableTest;

TEST_F(Loader, EveryCallSetsLoadError)
{
    std::string path = WriteFile("ok.csv", "x\n");
    free(LoadTextFile((home + "/none").c_str()));
    ASSERT_EQ(LoadError, LOADERR_NOTFOUND);
    char *buffer = LoadTextFile(path.c_str());
    EXPECT_EQ(LoadError, LOADERR_NONE);
    EXPECT_STREQ(buffer, "x\n");
    free(buffer);
}

// "RAM:" names a folder of this system; the loader opens through the layer.
TEST_F(Loader, ReadsVolumePaths)
{
    std::string host = platform::MapPath("RAM:stockquote.csv");
    ASSERT_FALSE(host.empty());
    FILE *file = fopen(host.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs("s,p\nAAPL,1\n", file);
    fclose(file);
    char *buffer = LoadTextFile("RAM:stockquote.csv");
    EXPECT_EQ(LoadError, LOADERR_NONE);
    EXPECT_STREQ(buffer, "s,p\nAAPL,1\n");
    free(buffer);
}

// Free memory in blocks of a huge page or more is what a buffer may be
// advised for; smaller blocks, and lines that are not a zone's, count nothing.
TEST(HugePages, OnlyFreeBlocksOfAHugePageOrMoreCount)
{
    if (sysconf(_SC_PAGESIZE) != 4096)
        GTEST_SKIP() << "the cases are written for 4 KiB pages";
    const struct {
        const char *name;
        const char *buddyinfo;
        size_t bytes;
    } cases[] = {
        {"Empty", "", 0},
        {"SmallBlocksOnly", "Node 0, zone   Normal  78237  74745  38850  16347   6771   1802    565    223    102      0      0\n",
         0},
        {"OrdersNineAndTen", "Node 0, zone   Normal      1      0      0      0      0      0      0      0      0      3      2\n",
         3 * (2UL << 20) + 2 * (4UL << 20)},
        {"EveryZone",
         "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
         "Node 0, zone    DMA32      1      0      2      2      2      3      3      1      1      3    752 \n"
         "Node 0, zone   Normal  78237  74745  38850  16347   6771   1802    565    223    102    146    439 \n",
         (1 + 3 + 146) * (2UL << 20) + (3 + 752 + 439) * (4UL << 20)},
        {"NoTrailingLineEnd", "Node 0, zone   Normal 0 0 0 0 0 0 0 0 0 1", 2UL << 20},
        {"NotAZoneLine", "something else 1 2 3 4 5 6 7 8 9 10 11\n", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FreeHugePageBytes(c.buddyinfo), c.bytes) << c.name;
}

} // namespace

// Once huge pages come slowly the load goes on in small pages, on one thread
// and on several, and gives the same table; ForgetTable then leaves no file
// loaded, and the next table shows as usual.
TEST_F(TableTest, HugePagesGivenUpGiveTheSameTable)
{
    std::string text = "symbol,price,note\n";
    for (int row = 0; text.size() < 9 * 1024 * 1024; ++row)
        text += "S" + std::to_string(row) + "," + std::to_string(row % 1000) + ".25,\"a,\nb\"\n";
    for (size_t stretch : {size_t{0}, size_t{(1 << 20) + 13}}) {
        SCOPED_TRACE(stretch == 0 ? "the program's own cut" : "stretches of 1 MiB and 13");
        SetParallelScan(stretch == 0 ? 0 : 1, stretch);
        SetSlowHugePageFault(-1);
        Show(text);
        const std::vector<LONG> cells = CellIndex();
        const std::string cut(TableInfo.text, TableInfo.textLength);
        SetSlowHugePageFault(0);
        Show(text);
        EXPECT_FALSE(HugePagesWanted());
        ASSERT_EQ(CellIndex(), cells);
        ASSERT_EQ(std::string(TableInfo.text, TableInfo.textLength), cut);
        ASSERT_EQ(EntryCount(QuoteList), TableInfo.rows - 1);
    }
    ForgetTable();
    EXPECT_EQ(EntryCount(QuoteList), 0);
    EXPECT_EQ(TableInfo.rows, 0);
    EXPECT_EQ(TableInfo.columns, 0);
    EXPECT_EQ(TableInfo.cells, nullptr);
    Show("a,b\n1,2\n");
    EXPECT_EQ(TableInfo.rows, 2);
    EXPECT_EQ(EntryCount(QuoteList), 1);
    EXPECT_EQ(TableInfo.columns, 2);
    EXPECT_EQ(std::string(TableInfo.text, TableInfo.textLength), std::string("a\0b\0001\0002\0", 8));
}

// Blocks large enough to go back on several threads are the caller's whole
// until then, one after the other.
TEST(HugePages, LargeBlocksGoBackOnSeveralThreads)
{
    const size_t bytes = (72UL << 20) + 5;
    for (char fill : {'x', 'y'}) {
        char *block = static_cast<char *>(AllocateLarge(bytes));
        ASSERT_NE(block, nullptr);
        memset(block, fill, bytes);
        EXPECT_EQ(block[0], fill);
        EXPECT_EQ(block[bytes - 1], fill);
        ReleaseLarge(block);
    }
    ReleaseLarge(nullptr);
}
