// The Qt view's tests on the program's own object tree: QtTest gives every
// test fresh settings folders, brings up the desktop view (opening
// muimaster.library), builds the tree with CreateApplication and wires it
// with SetupNotifications, as the program does; the tests reach its objects
// through the program's handles (state/state.h). Tables are shown as the
// program shows a file, through ShowTable.
#pragma once

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>
#include <platform/testing.h>
#include <proto/exec.h>
#include <state/state.h>
#include <ui/ui.h>

#include <gtest/gtest.h>

#include <QWidget>

#include <string>

// The table a test shows: `rows` rows (row 0 the title row) of `columns`
// cells, "Title <column>" in row 0 and "r<row>c<column>" below, except where
// SetCellText gave a cell a text of its own (kept until the next tree).
void SetCellText(LONG row, LONG column, const std::string &text);
// Writes that table into a file and shows it with ShowTable, as a download or
// a help table is shown (the window title names the file).
void LoadTable(LONG rows, LONG columns);

// Objects of the program's tree that have no handle of their own: the group
// around "Get Quote!" (in the cycle chain) and the symbols row (with its help).
struct Object *GetQuoteGroup();
struct Object *SymbolsRow();

class QtTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The next return identifier after applying the queued input (0: none).
    LONG NextId();
    // A new run: the tree taken down as the program does at its end and built
    // anew with the same settings folders; its main window opens (OpenMain).
    void NextRun();
    // Lets Qt draw and deliver what is queued, then brings the lists up to date.
    void Settle();
    QWidget *W(struct Object *object);
    QWidget *MainWindowWidget() { return W(MainWindow); }
    // Where a key typed into a window goes: its focus widget, or the window.
    QWidget *KeyTarget(struct Object *window);
    // The main window open and shown on the screen.
    void OpenMain();

    // Takes the tree down as the program does at its end.
    void DisposeTree();

    struct Library *muimaster = nullptr;
    std::string home;

private:
    void BuildTree();
};

// The folder for pictures the tests leave behind (the build folder's test-output/).
std::string TestOutputDir();
