// The shared table of keys (key_cases.h) against the terminal view's native
// key entry: each key as ncurses reads it, on the program's own windows,
// takes the route the table names and the model answers the same; and keys
// typed in a row, with no turn of the main loop between them, each go where
// the keys before them put the focus.
#include "screen.h"

#include "key_cases.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>

#include "table/table.h"

#include <curses.h>

namespace {

using keycases::KeyCase;

struct CursesKey {
    int key;
    bool function, alt;
};

// The key as ncurses would read it.
CursesKey Curses(LONG code, ULONG qualifiers)
{
    bool alt = qualifiers & INPUTQUAL_ALT;
    struct {
        LONG code;
        ULONG shift;
        int key;
        bool function;
    } const keys[] = {
        {INPUTKEY_TAB, INPUTQUAL_SHIFT, KEY_BTAB, true}, {INPUTKEY_TAB, 0, '\t', false},
        {INPUTKEY_RETURN, 0, '\r', false},               {INPUTKEY_ESCAPE, 0, 27, false},
        {INPUTKEY_UP, 0, KEY_UP, true},                  {INPUTKEY_DOWN, 0, KEY_DOWN, true},
        {INPUTKEY_PAGEDOWN, 0, KEY_NPAGE, true},         {INPUTKEY_LEFT, 0, KEY_LEFT, true},
        {INPUTKEY_F(10), 0, KEY_F(10), true},            {INPUTKEY_F(3), 0, KEY_F(3), true},
        {INPUTKEY_F(3), INPUTQUAL_SHIFT, KEY_F(15), true},
        {INPUTKEY_PAGEUP, 0, KEY_PPAGE, true},           {INPUTKEY_HOME, 0, KEY_HOME, true},
        {INPUTKEY_END, 0, KEY_END, true},
    };
    for (const auto &known : keys)
        if (known.code == code && known.shift == (qualifiers & INPUTQUAL_SHIFT))
            return {known.key, known.function, alt};
    if (qualifiers & INPUTQUAL_COMMAND)
        return {static_cast<int>(code - 'a' + 1), false, alt};
    return {static_cast<int>(code), false, alt};
}

class TuiKeyEntry : public TuiScreen {
protected:
    void SetUp() override
    {
        TuiScreen::SetUp();
        StartTerminal(40, 120);
        BuildApp();
    }
    // A key through the view's own entry, as the view's input.
    platform::present::KeyRoute Press(CursesKey key)
    {
        platform::InputFrom own(view);
        return view->HandleKey(key.key, key.function, key.alt);
    }
};

class TuiKeys : public TuiKeyEntry, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TuiKeys, TakesTheRouteOfTheKeyMap)
{
    const KeyCase &c = GetParam();
    if (c.window == keycases::Window::Settings)
        SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(keycases::WindowObject(c.window), MUIA_Window_ActiveObject, keycases::FocusObject(c.focus), TAG_DONE);
    Apply();
    Screen(); // laid out, as a person sees it before pressing the key
    if (c.focus == keycases::Focus::FindLine) {
        ASSERT_EQ(Press(Curses('f', INPUTQUAL_COMMAND)).action, platform::present::Action::FindOpen);
    }
    platform::present::KeyRoute route = Press(Curses(c.key, c.qualifiers));
    EXPECT_EQ(route.action, c.action) << c.name;
    std::vector<LONG> ids = Apply();
    EXPECT_EQ(ids, c.id ? std::vector<LONG>{c.id} : std::vector<LONG>{}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, TuiKeys, ::testing::ValuesIn(keycases::Cases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

class TuiCursor : public TuiKeyEntry, public ::testing::WithParamInterface<keycases::CursorCase> {};

TEST_P(TuiCursor, MovesAsTheModelSays)
{
    const keycases::CursorCase &c = GetParam();
    std::string text = "Symbol,Last\n";
    for (LONG row = 0; row < keycases::CursorRows; ++row)
        text += "S" + std::to_string(row) + "," + std::to_string(row) + "\n";
    ShowTable(WriteTable("cursor.csv", text).c_str());
    if (c.active != MUIV_NList_Active_Off)
        SetAttrs(QuoteList, MUIA_NList_Active, c.active, TAG_DONE);
    SetAttrs(MainWindow, MUIA_Window_ActiveObject, keycases::FocusObject(c.focus), TAG_DONE);
    Apply();
    Screen();
    for (LONG key : c.keys) {
        Press(Curses(key, 0));
        Apply();
    }
    IPTR active = 0;
    GetAttr(MUIA_NList_Active, QuoteList, &active);
    EXPECT_EQ(LONG(SIPTR(active)), c.after) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, TuiCursor, ::testing::ValuesIn(keycases::CursorCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(TuiKeyEntry, KeysTypedInARowFollowTheFocusTheKeysBeforeThemLeft)
{
    for (LONG key : {LONG(INPUTKEY_TAB), LONG('g'), LONG('o'), LONG(INPUTKEY_TAB), LONG('s'), LONG(INPUTKEY_TAB),
                     LONG('g')})
        Press(Curses(key, 0)); // no turn of the main loop in between
    std::vector<LONG> ids = Apply();
    IPTR symbols = 0, tags = 0;
    GetAttr(MUIA_String_Contents, SymbolField, &symbols);
    GetAttr(MUIA_String_Contents, TagField, &tags);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(symbols), "go");
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(tags), "s");
    EXPECT_EQ(ids, std::vector<LONG>{CMD_GET_QUOTE}) << "the last g on the button, not in a field";
}

} // namespace
