// Where the terminal view puts the program's windows: the main window fills
// the screen below the menu bar (input rows, the list taking the height that
// is left, "Get Quote!" in the middle third of its row, the status line at
// the bottom), the settings window is a centred box, and a smaller terminal
// gets the same layout in less room.
#include "screen.h"

#include <libraries/mui.h>

#include "state/state.h"
#include "ui/ui.h"

#include <curses.h>

namespace {

struct RowCase {
    const char *name;
    int row;          // from the top; negative: from the bottom
    const wchar_t *text;
    int column;       // where the text starts; -1: anywhere in the row
};


class TuiLayout : public TuiScreen {
protected:
    void Expect(const RowCase &c)
    {
        int y = c.row >= 0 ? c.row : screenRows + c.row;
        std::wstring row = Row(y);
        size_t at = row.find(c.text);
        ASSERT_NE(at, std::wstring::npos) << c.name << ": row " << y << " reads \"" << ToNarrow(row) << "\"";
        if (c.column >= 0) {
            EXPECT_EQ(static_cast<int>(at), c.column) << c.name;
        }
    }
    static std::string ToNarrow(const std::wstring &text) { return platform::tui::ToUtf8(text); }
};

const RowCase At120x40[] = {
    {"MenuBarFirst", 0, L"Project   Settings", 2},
    {"WindowTitleAtTheRight", 0, L"Tickerlens - No file loaded", 120 - 1 - 27},
    {"SymbolsLabelThenField", 1, L"Stock Symbol(s): [", 1},
    {"ClearSymbolsAtTheRightEdge", 1, L"[ Clear Symbol(s) ]", 120 - 1 - 19},
    {"TagsLabelKeepsItsSpaces", 2, L"      Yahoo Tag(s): [", 1},
    {"ClearTagsAtTheRightEdge", 2, L"[ Clear Tag(s) ]", 120 - 1 - 16},
    {"ListFrameBelowTheRows", 3, L"\x250c\x2500", 1},
    {"ListTitleRow", 4, L"\x2502Tickerlens", 1},
    {"ListTakesTheHeightLeft", -3, L"empty \x2518", -1},
    {"GetQuoteRowAboveTheStatusLine", -2, L" Get Quote! ", -1},
    {"StatusLineAtTheBottom", -1, L"F10 Menu", -1},
};

TEST_F(TuiLayout, MainWindowFillsTheScreen)
{
    StartTerminal(40, 120);
    BuildApp();
    for (const RowCase &c : At120x40)
        Expect(c);
}

const RowCase At80x24[] = {
    {"MenuBarFirst", 0, L"Project   Settings", 2},
    {"ClearSymbolsAtTheRightEdge", 1, L"[ Clear Symbol(s) ]", 80 - 1 - 19},
    {"ListTitleRow", 4, L"\x2502Tickerlens", 1},
    {"ListTakesTheHeightLeft", -3, L"empty \x2518", -1},
    {"GetQuoteRowAboveTheStatusLine", -2, L" Get Quote! ", -1},
};

TEST_F(TuiLayout, ResizedTerminalIsLaidOutAgain)
{
    StartTerminal(40, 120);
    BuildApp();
    // What ncurses does when the terminal reports a new size (KEY_RESIZE).
    resizeterm(24, 80);
    screenRows = 24;
    screenColumns = 80;
    for (const RowCase &c : At80x24)
        Expect(c);
}

TEST_F(TuiLayout, GetQuoteTakesTheMiddleThird)
{
    for (int width : {120, 80, 200}) {
        StartTerminal(30, width);
        BuildApp();
        int column = -1;
        int y = Find(L"Get Quote!", &column);
        ASSERT_EQ(y, 30 - 2) << width;
        int centre = column + 5;
        EXPECT_GT(centre, width / 3) << width;
        EXPECT_LT(centre, 2 * width / 3) << width;
        EXPECT_NEAR(centre, width / 2, 2) << width;
        StopTerminal();
    }
}

TEST_F(TuiLayout, SettingsWindowIsACentredBoxWithItsButtons)
{
    StartTerminal(40, 120);
    BuildApp();
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE, TAG_DONE);
    int titleColumn = -1;
    int top = Find(L" Settings ", &titleColumn);
    ASSERT_GT(top, 1);
    EXPECT_NEAR(titleColumn + 5, 60, 2) << "the title sits in the middle of the box";
    int buttons = Find(L" Save ");
    ASSERT_GT(buttons, top);
    std::wstring row = Row(buttons);
    size_t save = row.find(L" Save "), use = row.find(L" Use "), cancel = row.find(L" Cancel ");
    ASSERT_NE(use, std::wstring::npos);
    ASSERT_NE(cancel, std::wstring::npos);
    EXPECT_LT(save, use);
    EXPECT_LT(use, cancel);
    EXPECT_NE(Row(top + 2).find(L"Stock Symbol(s): ["), std::wstring::npos) << ToNarrow(Row(top + 2));
    EXPECT_NE(Row(top + 3).find(L"   Yahoo Tag(s): ["), std::wstring::npos) << ToNarrow(Row(top + 3));
    // The box sits in the middle of the screen, the main window around it.
    EXPECT_NEAR(top + (buttons + 2 - top) / 2, 20, 3);
    EXPECT_NE(Row(1).find(L"Stock Symbol(s):"), std::wstring::npos);
    // The menu bar belongs to the active window, which has none.
    EXPECT_EQ(Row(0).find(L"Project"), std::wstring::npos);
}

} // namespace
