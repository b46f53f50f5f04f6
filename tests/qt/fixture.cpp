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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

std::map<std::pair<LONG, LONG>, std::string> OwnTexts; // by row and column

// One cell as the file holds it: a text with the separator in it is quoted,
// and the cell keeps its quotes, as every cell keeps its bytes.
std::string Cell(LONG row, LONG column)
{
    auto own = OwnTexts.find({row, column});
    if (own == OwnTexts.end())
        return row == 0 ? "Title " + std::to_string(column) : "r" + std::to_string(row) + "c" + std::to_string(column);
    EXPECT_EQ(own->second.find_first_of("\"\n"), std::string::npos) << "a cell text the file cannot hold";
    return own->second.find(',') == std::string::npos ? own->second : "\"" + own->second + "\"";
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

void LoadTable(LONG rows, LONG columns)
{
    std::string text;
    for (LONG row = 0; row < rows; row++) {
        for (LONG column = 0; column < columns; column++)
            text += (column ? "," : "") + Cell(row, column);
        text += "\n";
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
