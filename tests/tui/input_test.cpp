// Keys typed into the terminal reach the model as the desktop view sends
// them: the Tab order, the control characters while no field is active, the
// menu command keys with Ctrl, the menu bar by F10 or Alt; a field edits with
// Left, Right, Home, End, Backspace and Delete and scrolls sideways; a box
// closes on Escape; clicks work buttons.
#include "screen.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <platform/inspect.h>
#include <platform/testing.h>

#include "state/state.h"
#include "ui/ui.h"

#include <curses.h>

namespace {

std::string FieldText(struct Object *field)
{
    IPTR text = 0;
    GetAttr(MUIA_String_Contents, field, &text);
    return text ? reinterpret_cast<const char *>(text) : "";
}

struct Object *Active(struct Object *window)
{
    IPTR active = 0;
    GetAttr(MUIA_Window_ActiveObject, window, &active);
    return reinterpret_cast<struct Object *>(active);
}

// A step is typed text, or "@cap" for the key of that terminal capability.
struct KeysCase {
    const char *name;
    std::vector<std::string> steps;
    std::vector<LONG> ids;
};


class TuiInput : public TuiScreen {
protected:
    void SetUp() override
    {
        TuiScreen::SetUp();
        StartTerminal(40, 120);
        BuildApp();
    }
};

const KeysCase KeyCases[] = {
    {"SClearsTheSymbols", {"s"}, {CMD_CLEAR_SYMBOLS}},
    {"TClearsTheTags", {"t"}, {CMD_CLEAR_TAGS}},
    {"GGetsQuotes", {"g"}, {CMD_GET_QUOTE}},
    {"CtrlLShowsTheExchanges", {"\x0c"}, {CMD_STOCK_EXCHANGE_HELP}},
    {"CtrlPShowsTheTags", {"\x10"}, {CMD_TAG_HELP}},
    {"CtrlQQuits", {"\x11"}, {CMD_QUIT}},
    {"CtrlTChartsTheRow", {"\x14"}, {CMD_CHART}},
    {"F10ReturnChoosesTheFirstItem", {"@kf10", "\r"}, {CMD_STOCK_EXCHANGE_HELP}},
    {"DownSkipsTheSeparator", {"@kf10", "@kcud1", "@kcud1", "@kcud1", "\r"}, {CMD_ABOUT}},
    {"UpWrapsToQuit", {"@kf10", "@kcuu1", "\r"}, {CMD_QUIT}},
    {"AltSOpensSettings", {"\033s", "\r"}, {CMD_PREFERENCES}},
    {"LeftWrapsToTheLastMenu", {"@kf10", "@kcub1", "@kcud1", "\r"}, {CMD_DELETE_QUOTE_FILE}},
    {"EscapeClosesTheMenu", {"@kf10", "\033", "g"}, {CMD_GET_QUOTE}},
    {"AnOpenMenuTakesTheKeys", {"@kf10", "g", "\033"}, {}},
    {"KeysInAFieldAreTyping", {"\t", "sgt"}, {}},
    {"CommandKeysWorkInAField", {"\t", "\x0c"}, {CMD_STOCK_EXCHANGE_HELP}},
    {"ReturnOnTheButtonGetsQuotes", {"\t", "\t", "\t", "\r"}, {CMD_GET_QUOTE}},
};

TEST_F(TuiInput, KeysReachTheModelAsOnTheDesktop)
{
    for (const KeysCase &c : KeyCases) {
        EXPECT_EQ(Steps(c.steps), c.ids) << c.name;
        StopTerminal();
        Platform_Reset();
        StartTerminal(40, 120);
        BuildApp();
    }
}

TEST_F(TuiInput, TabFollowsTheCycleChainFromNoActiveField)
{
    EXPECT_EQ(Active(MainWindow), nullptr) << "no field is active at start";
    Send("\t");
    EXPECT_EQ(Active(MainWindow), SymbolField);
    Send("\t");
    EXPECT_EQ(Active(MainWindow), TagField);
    Send("\t");
    EXPECT_EQ(Active(MainWindow), Platform_Parent(GetQuoteButton));
    Send(Key("kcbt"));
    EXPECT_EQ(Active(MainWindow), TagField);
    Send("\033");
    EXPECT_EQ(Active(MainWindow), nullptr) << "Escape leaves the field";
}

TEST_F(TuiInput, TextTypedRightAfterTabGoesIntoTheNewField)
{
    // One burst, as a paste or a fast typist sends it.
    std::vector<LONG> ids = Send("\tgoog+bp\tsnl1");
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(FieldText(SymbolField), "goog+bp");
    EXPECT_EQ(FieldText(TagField), "snl1");
}

struct EditCase {
    const char *name;
    std::vector<std::string> steps;
    const char *text;
};


const EditCase EditCases[] = {
    {"Typing", {"abc"}, "abc"},
    {"LeftThenInsert", {"abc", "@kcub1", "@kcub1", "X"}, "aXbc"},
    {"HomeThenDelete", {"abc", "@khome", "@kdch1"}, "bc"},
    {"BackspaceAtTheEnd", {"abc", "\x7f"}, "ab"},
    {"BackspaceAtTheStartDoesNothing", {"abc", "@khome", "\x7f"}, "abc"},
    {"EndAfterHome", {"abc", "@khome", "@kend", "d"}, "abcd"},
    {"RightStopsAtTheEnd", {"ab", "@kcuf1", "@kcuf1", "c"}, "abc"},
    {"CtrlUCutsToTheStart", {"abcd", "@kcub1", "\x15"}, "d"},
    {"CtrlKCutsToTheEnd", {"abcd", "@khome", "@kcuf1", "\x0b"}, "a"},
    {"WideCharactersGoInAsUtf8", {"caf\xc3\xa9", "@kcub1", "\x7f"}, "ca\xc3\xa9"},
};

TEST_F(TuiInput, FieldEditingKeys)
{
    for (const EditCase &c : EditCases) {
        SetAttrs(SymbolField, MUIA_String_Contents, nullptr, TAG_DONE);
        SetAttrs(MainWindow, MUIA_Window_ActiveObject, nullptr, TAG_DONE);
        Send("\t");
        ASSERT_EQ(Active(MainWindow), SymbolField) << c.name;
        Steps(c.steps);
        EXPECT_EQ(FieldText(SymbolField), c.text) << c.name;
    }
}

TEST_F(TuiInput, LongTextScrollsSidewaysUnderTheCursor)
{
    std::string text;
    for (int i = 0; i < 15; ++i)
        text += "0123456789";
    Send("\t" + text + "END");
    std::wstring row = Row(1);
    EXPECT_NE(row.find(L"789END ]"), std::wstring::npos) << "the end is in sight: " << platform::tui::ToUtf8(row);
    EXPECT_EQ(row.find(L"[0123456789"), std::wstring::npos) << "the start has scrolled off";
    Send(Key("khome"));
    row = Row(1);
    EXPECT_NE(row.find(L"[0123456789"), std::wstring::npos) << platform::tui::ToUtf8(row);
    EXPECT_EQ(FieldText(SymbolField), text + "END");
}

// A field's text as long as a stored default may be costs a draw only the
// characters its width shows: keys typed elsewhere are answered at once.
TEST_F(TuiInput, HugeTextInAFieldOutOfFocusKeepsTheScreenQuick)
{
    std::string text = std::string(1 << 20, 'x') + "END";
    SetAttrs(SymbolField, MUIA_String_Contents, text.c_str(), TAG_DONE);
    Send("\t\tgoog");
    std::wstring row = Row(1);
    EXPECT_NE(row.find(L"xxEND ]"), std::wstring::npos) << platform::tui::ToUtf8(row);
    EXPECT_EQ(FieldText(TagField), "goog");
    EXPECT_EQ(FieldText(SymbolField), text);
}

TEST_F(TuiInput, FieldShowsWhatTheModelSets)
{
    Send("\tgoog");
    SetAttrs(SymbolField, MUIA_String_Contents, "csco", TAG_DONE);
    EXPECT_NE(Row(1).find(L"[csco "), std::wstring::npos);
    Send("x");
    EXPECT_EQ(FieldText(SymbolField), "cscox") << "the cursor went to the end of the new text";
}

TEST_F(TuiInput, EscapeOrCtrlWClosesABox)
{
    for (const char *key : {"\033", "\x17"}) {
        SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE, TAG_DONE);
        Send(key);
        IPTR open = TRUE;
        GetAttr(MUIA_Window_Open, SettingsWindow, &open);
        EXPECT_FALSE(open) << (key[0] == '\033' ? "Escape" : "Ctrl+W");
    }
    // In a field Escape first leaves the field.
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE, TAG_DONE);
    Send("\t");
    ASSERT_EQ(Active(SettingsWindow), DefaultSymbolField);
    Send("\033");
    IPTR open = FALSE;
    GetAttr(MUIA_Window_Open, SettingsWindow, &open);
    EXPECT_TRUE(open);
    EXPECT_EQ(Active(SettingsWindow), nullptr);
}

// An xterm mouse report (SGR form): button 0 pressed or released at a cell, 0-based.
std::string Click(int y, int x, bool press)
{
    return "\033[<0;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) + (press ? "M" : "m");
}

TEST_F(TuiInput, ClicksWorkButtonsFieldsAndMenus)
{
    int column = -1;
    int y = Find(L"[ Clear Symbol(s) ]", &column);
    ASSERT_GE(y, 0);
    EXPECT_EQ(Send(Click(y, column + 3, true) + Click(y, column + 3, false)), std::vector<LONG>{CMD_CLEAR_SYMBOLS});
    // Released away from the button: no click.
    EXPECT_TRUE(Send(Click(y, column + 3, true) + Click(y + 5, 2, false)).empty());
    y = Find(L"Yahoo Tag(s): [", &column);
    Send(Click(y, column + 16, true) + Click(y, column + 16, false));
    EXPECT_EQ(Active(MainWindow), TagField);
    y = Find(L"Settings", &column);
    ASSERT_EQ(y, 0);
    Send(Click(0, column + 1, true) + Click(0, column + 1, false));
    int item = Find(L"Preferences...", &column);
    ASSERT_GT(item, 0);
    EXPECT_EQ(Send(Click(item, column, true) + Click(item, column, false)), std::vector<LONG>{CMD_PREFERENCES});
}

} // namespace
