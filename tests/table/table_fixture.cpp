// The shared test fixture: temporary home, files, objects and list readers.
// The objects are made afresh for every test and disposed of with App.
#include "table_fixture.h"

#include <state/state.h>
#include <mui/NList_mcc.h>
#include <table/internal.h>
#include <platform/inspect.h>
#include <proto/exec.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// Each test gets its own directory under /tmp, and the environment points there before the library
// is opened and the application built; teardown undoes this in reverse, though the variables stay
// set. In between, Show writes a file and hands its path to ShowTable. The readers keep nothing of
// their own: they query the list or TableInfo, so they report the state at the moment of the call.
static struct Library *Muimaster;

void TableTest::SetUp()
{
    char pattern[] = "/tmp/table-test-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern must be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
    for (const char *sub : {"/run", "/config"})
        std::filesystem::create_directory(home + sub);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("HOME", home.c_str(), 1);

    Muimaster = OpenLibrary("muimaster.library", 19);
    ASSERT_NE(NewTableApplication(), nullptr);
    // These settings live outside the fixture object, so setting them here keeps one test's choice
    // from reaching the next.
    SetCellIndexBudget(0);
    SetPlainScanner(FALSE);
    SetParallelScan(0, 0);
    SetStretchesLastFirst(FALSE);
    SetScannerForm(SCANNER_BEST);
    SetSlowHugePageFault(-1);
}

void TableTest::TearDown()
{
    HideEntryView();
    MUI_DisposeObject(App);
    App = MainWindow = QuoteList = QuoteListview = EntryList = nullptr;
    // GoogleTest runs TearDown even when an ASSERT stopped SetUp, so the library may never have
    // been opened.
    if (Muimaster != nullptr)
        CloseLibrary(Muimaster);
    Muimaster = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

std::string TableTest::WriteFile(const std::string &name, const std::string &bytes)
{
    std::string path = home + "/" + name;
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before a caller reads the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string TableTest::Show(const std::string &bytes, const std::string &name)
{
    std::string path = WriteFile(name, bytes);
    ShowTable(path.c_str());
    return path;
}

static std::vector<std::string> Texts(struct Object *list, LONG position, LONG max)
{
    std::vector<CONST_STRPTR> slots(static_cast<size_t>(max > 0 ? max : 1), nullptr);
    LONG count = NList_DisplayRow(list, position, slots.data(), static_cast<LONG>(slots.size()));
    std::vector<std::string> texts;
    // The hook's count may exceed the slots supplied; reading stops at whichever is smaller.
    for (LONG j = 0; j < count && j < static_cast<LONG>(slots.size()); ++j)
        texts.push_back(slots[j] != nullptr ? slots[j] : "<null>");
    return texts;
}

std::vector<std::string> DrawnTitle()
{
    return Texts(QuoteList, MUIV_NList_Redraw_Title, TableInfo.columns + 8);
}

LONG EntryCount(struct Object *list)
{
    IPTR count = 0;
    GetAttr(MUIA_NList_Entries, list, &count);
    return static_cast<LONG>(count);
}

std::vector<DrawnEntry> DrawnEntries()
{
    std::vector<DrawnEntry> entries;
    for (LONG k = 0; k < EntryCount(QuoteList); ++k) {
        APTR value = nullptr;
        DoMethod(QuoteList, MUIM_NList_GetEntry, k, &value);
        entries.push_back({reinterpret_cast<IPTR>(value), Texts(QuoteList, k, TableInfo.columns + 8)});
    }
    return entries;
}

std::vector<std::vector<std::string>> DrawnLines(struct Object *list, LONG columns)
{
    std::vector<std::vector<std::string>> lines;
    for (LONG k = 0; k < EntryCount(list); ++k)
        lines.push_back(Texts(list, k, columns));
    return lines;
}

std::string ListFormatOf(struct Object *list)
{
    IPTR format = 0;
    GetAttr(MUIA_NList_Format, list, &format);
    return format != 0 ? reinterpret_cast<const char *>(format) : "";
}

std::vector<LONG> CellIndex()
{
    if (TableInfo.cells == nullptr)
        return {};
    // Widened before multiplying, so a large table can't overflow LONG; 3 rows of 4 columns give
    // 13 elements.
    long long elements = static_cast<long long>(TableInfo.rows) * TableInfo.columns + 1;
    return std::vector<LONG>(TableInfo.cells, TableInfo.cells + elements);
}

bool PointsIntoTable(CONST_STRPTR text)
{
    if (text == EmptyText || text == ProgramName)
        return true;
    // The end is included: with a textLength of 10, offsets 0 to 10 pass.
    return text >= TableInfo.text && text <= TableInfo.text + TableInfo.textLength;
}
