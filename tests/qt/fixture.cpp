// The fixture of fixture.h: every test gets fresh XDG folders (so nothing
// touches the real settings), opens muimaster.library (which brings up the Qt
// view through the registered factory), builds and wires the program's tree,
// and takes it down and closes the library afterwards. LoadTable writes its
// table as a file of the viewer's format and shows it.
#include "fixture.h"

#include <app/app.h>
#include <platform/view.h>
#include <platform/volumes.h>
#include <table/table.h>

#include "qtview.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace {

std::map<std::pair<LONG, LONG>, std::string> OwnTexts; // by row and column

// Appends a cell of its own as the file holds it: a text with the separator
// in it is quoted, and the cell keeps its quotes, as every cell keeps its bytes.
void AppendOwn(std::string &out, const std::string &text)
{
    EXPECT_EQ(text.find_first_of("\"\n"), std::string::npos) << "a cell text the file cannot hold";
    bool quoted = text.find(',') != std::string::npos;
    out += quoted ? "\"" + text + "\"" : text;
}

// A cell's default text: "Title <column>" in row 0, "r<row>c<column>" below.
std::string Numbered(LONG row, LONG column)
{
    return row == 0 ? "Title " + std::to_string(column) : "r" + std::to_string(row) + "c" + std::to_string(column);
}

void ShowFile(const std::string &name, const std::string &text)
{
    std::string path = platform::MapPath(("RAM:" + name).c_str());
    std::ofstream(path, std::ios::binary) << text;
    ShowTable(path.c_str());
}

std::string FreshHome()
{
    char pattern[] = "/tmp/tickerlens-qt-test-XXXXXX";
    const char *made = mkdtemp(pattern);
    return made ? made : "/tmp";
}

} // namespace

void SetCellText(LONG row, LONG column, const std::string &text)
{
    OwnTexts[{row, column}] = text;
}

// A large table has millions of cells and the test build optimises nothing:
// a row's cells are its own ones, or its prefix "r<row>" and the column's
// "c<column>," copied in.
void LoadTable(LONG rows, LONG columns)
{
    std::vector<std::string> suffixes;
    size_t widest = 0;
    for (LONG column = 0; column < columns; column++) {
        suffixes.push_back("c" + std::to_string(column) + (column + 1 < columns ? "," : "\n"));
        widest = std::max(widest, suffixes.back().size());
    }
    std::string text;
    char prefix[24] = "r";
    for (LONG row = 0; row < rows; row++) {
        size_t prefixLength = static_cast<size_t>(std::snprintf(prefix + 1, sizeof prefix - 1, "%ld", long(row))) + 1;
        size_t at = text.size();
        text.resize(at + static_cast<size_t>(columns) * (prefixLength + widest));
        for (LONG column = 0; column < columns; column++) {
            auto own = OwnTexts.empty() ? OwnTexts.end() : OwnTexts.find({row, column});
            if (own == OwnTexts.end() && row > 0) {
                std::memcpy(&text[at], prefix, prefixLength);
                std::memcpy(&text[at + prefixLength], suffixes[column].data(), suffixes[column].size());
                at += prefixLength + suffixes[column].size();
                continue;
            }
            std::string cell;
            AppendOwn(cell, own != OwnTexts.end() ? own->second : Numbered(row, column));
            cell += column + 1 < columns ? ',' : '\n';
            text.replace(at, 0, cell);
            at += cell.size();
        }
        text.resize(at);
    }
    ShowFile("qt-test-table.csv", text);
}

struct Object *GetQuoteGroup()
{
    return Platform_Parent(GetQuoteButton);
}

struct Object *SymbolsRow()
{
    return Platform_Parent(SymbolField);
}

std::string TestOutputDir()
{
    std::string dir = std::string(TICKERLENS_BINARY_DIR) + "/test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

void QtTest::SetUp()
{
    home = FreshHome();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
    std::filesystem::create_directories(home + "/runtime");
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    Platform_Reset();
    muimaster = OpenLibrary("muimaster.library", 19);
    ASSERT_NE(muimaster, nullptr) << "the Qt view did not come up (QT_QPA_PLATFORM=offscreen?)";
    ASSERT_NE(platform::qt::CurrentQtView(), nullptr);
    BuildTree();
}

void QtTest::BuildTree()
{
    OwnTexts.clear();
    InitTables();
    App = CreateApplication();
    ASSERT_NE(App, nullptr);
    SetupNotifications(TRUE);
}

// As the program ends; the table record outlives the tree, so it goes back
// to one column first, as a new list has (the display hook fills as many
// slots as the table has columns).
void QtTest::DisposeTree()
{
    if (!App)
        return;
    if (TableInfo.columns > 1)
        ShowFile("qt-test-reset.csv", "x\n");
    SetupNotifications(FALSE);
    MUI_DisposeObject(App);
    App = nullptr;
    ForgetHandles();
}

void QtTest::NextRun()
{
    DisposeTree();
    BuildTree();
    OpenMain();
}

void QtTest::TearDown()
{
    DisposeTree();
    QApplication::processEvents();
    if (muimaster)
        CloseLibrary(muimaster);
    muimaster = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

LONG QtTest::NextId()
{
    ULONG received = 0;
    return LONG(SIPTR(DoMethod(App, MUIM_Application_NewInput, &received)));
}

void QtTest::Settle()
{
    if (auto *view = platform::qt::CurrentQtView())
        view->SyncLists();
    for (int i = 0; i < 3; i++)
        QApplication::processEvents();
}

QWidget *QtTest::W(struct Object *object)
{
    return platform::qt::WidgetOf(object);
}

QWidget *QtTest::KeyTarget(struct Object *window)
{
    QWidget *widget = W(window);
    if (!widget)
        return nullptr;
    QWidget *focus = widget->focusWidget();
    return focus ? focus : widget;
}

void QtTest::OpenMain()
{
    SetAttrs(MainWindow, MUIA_Window_Open, TRUE);
    QWidget *window = MainWindowWidget();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Settle();
}
