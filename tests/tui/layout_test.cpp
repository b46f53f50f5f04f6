// Where the terminal view puts the program's windows: the main window fills
// the screen below the menu bar (input rows, the list taking the height that
// is left, "Get Quote!" in the middle third of its row, the status line at
// the bottom), the settings window is a centred box, and a smaller terminal
// gets the same layout in less room. What only the view does (drawing,
// menus, resizing, scrolling) leaves the model as it was.
#include "screen.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>

#include "state/state.h"
#include "table/table.h"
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
    // The two rows are one form: labels end, fields start and buttons match alike.
    {"SymbolsLabelEndsWhereTheTagsLabelEnds", 1, L"Stock Symbol(s): [", 1 + 20 - 17},
    {"ClearSymbolsAtTheRightEdge", 1, L"[ Clear Symbol(s) ]", 120 - 1 - 19},
    {"TagsLabelKeepsItsSpaces", 2, L"      Yahoo Tag(s): [", 1},
    {"ClearTagsAsWideAsClearSymbols", 2, L"[  Clear Tag(s)   ]", 120 - 1 - 19},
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

namespace {

// Every object of the tree with what the model keeps of it that a view could touch.
void Describe(struct Object *object, std::vector<std::string> &out)
{
    if (!object)
        return;
    CONST_STRPTR cls = Platform_ClassName(object);
    std::string line = std::string(cls ? cls : "?") + " notifications " + std::to_string(Platform_NotifyCount(object));
    for (ULONG attribute : {MUIA_NList_Active, MUIA_NList_Entries, MUIA_NList_First, MUIA_Window_Open,
                            MUIA_Window_ActiveObject, MUIA_Selected, MUIA_Pressed, MUIA_ShowMe, MUIA_Disabled}) {
        IPTR value = 0;
        if (GetAttr(attribute, object, &value))
            line += " " + std::to_string(attribute) + "=" + std::to_string(value);
    }
    IPTR text = 0;
    if (GetAttr(MUIA_String_Contents, object, &text) && text)
        line += std::string(" text=") + reinterpret_cast<const char *>(text);
    out.push_back(line);
    for (LONG i = 0; i < Platform_ChildCount(object); ++i)
        Describe(Platform_Child(object, i), out);
    IPTR held = 0;
    if (GetAttr(MUIA_Window_Menustrip, object, &held))
        Describe(reinterpret_cast<struct Object *>(held), out);
}

TEST_F(TuiLayout, WhatOnlyTheViewDoesLeavesTheModelAsItWas)
{
    StartTerminal(40, 120);
    BuildApp();
    std::string path = WriteTable("wide.csv", "A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P\n1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n");
    ShowTable(path.c_str());
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(SettingsWindow, MUIA_Window_Open, FALSE, TAG_DONE);
    Apply();
    std::vector<std::string> before;
    Describe(App, before);
    // Drawing, a menu opened and closed, a resize, columns scrolled, the wheel.
    Screen();
    Send(Key("kf10"));
    Send(Key("kcuf1"));
    Send("\033");
    resizeterm(30, 90);
    Screen();
    Send(Key("kcuf1"));
    Send("\033[<65;10;10M");
    resizeterm(40, 120);
    Screen();
    std::vector<std::string> after;
    Describe(App, after);
    EXPECT_EQ(before, after);
}

// The settings window's fields show 40 characters at least, even in an 80-column terminal.
TEST_F(TuiLayout, SettingsFieldsShowFortyCharacters)
{
    StartTerminal(24, 80);
    BuildApp();
    const std::string forty(40, 'x');
    SetAttrs(DefaultSymbolField, MUIA_String_Contents, forty.c_str(), TAG_DONE);
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE, TAG_DONE);
    int top = Find(L" Settings ");
    ASSERT_GT(top, 0) << ToNarrow(Screen());
    int row = top + 2; // below the box's and the group's frames
    EXPECT_NE(Row(row).find(L"[" + std::wstring(40, L'x')), std::wstring::npos) << ToNarrow(Row(row));
    for (struct Object *field : {DefaultSymbolField, DefaultTagField, RefreshIntervalField})
        EXPECT_GE(view->PeerOf(field).rect.w, 42) << "40 characters between the brackets; " << view->PeerOf(field).rect.w;
}

} // namespace
