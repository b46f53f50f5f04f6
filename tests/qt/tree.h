// A small object tree like the application's, built by the Qt view's tests
// on their own: an application with a main window (two fields, key buttons,
// a cycle-chain group around a button, a list with a display hook, a menu
// strip from a NewMenu table) and a settings window. QtTest is the fixture:
// fresh settings folders, the desktop view up, the tree built, torn down after.
#pragma once

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>
#include <proto/exec.h>

#include <gtest/gtest.h>

#include <QWidget>

#include <string>

// Identifiers the tree's buttons and menu items return.
enum : LONG {
    ID_PROJECT = 2, ID_EXCHANGES = 3, ID_TAGS = 4, ID_ABOUT = 5, ID_QUIT = 7, ID_SETTINGS_MENU = 8, ID_PREFS = 9,
    ID_GET = 44, ID_CLEAR_SYMBOLS = 45, ID_CLEAR_TAGS = 46, ID_SAVE = 47, ID_USE = 48, ID_CANCEL = 49,
};

extern const char TreeTitle[]; // the list's title text, also the title request

struct Tree {
    struct Object *app, *mainWindow, *settingsWindow;
    struct Object *symbolField, *tagField, *clearSymbols, *clearTags, *getQuote, *getQuoteGroup;
    struct Object *symbolsRow, *list, *listview;
    struct Object *defaultSymbolField, *defaultTagField, *save, *use, *cancel;
    char title[256];
};

// The table behind the list's display hook: `rows` rows (row 0 the title row) of `columns` cells.
void SetTable(LONG rows, LONG columns);
// One cell with a text of its own instead of "r<row>c<column>" ("Title <column>" in row 0);
// BuildTree forgets them.
void SetCellText(LONG row, LONG column, const std::string &text);
// Fills the list the way the application does: disabled, cleared, format, one entry per row, enabled.
void LoadTable(const Tree &tree, LONG rows, LONG columns);

class QtTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The next return identifier after applying the queued input (0: none).
    LONG NextId();
    // The tree of tree.h, built anew (SetUp builds the first).
    void BuildTree();
    // A new run: the main window closed, the tree disposed of and built anew with
    // the same settings folders, the main window open again.
    void NextRun();
    // Lets Qt draw and deliver what is queued, then brings the lists up to date.
    void Settle();
    QWidget *W(struct Object *object);
    QWidget *MainWindowWidget() { return W(tree.mainWindow); }
    // Where a key typed into a window goes: its focus widget, or the window.
    QWidget *KeyTarget(struct Object *window);
    void OpenMain();

    Tree tree = {};
    struct Library *muimaster = nullptr;
    std::string home;
};

// The folder for pictures the tests leave behind (the build folder's test-output/).
std::string TestOutputDir();
