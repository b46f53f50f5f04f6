// Menus with sub-items on the terminal: an item with sub-items shows ">" and
// opens them in a box beside it (Right, Return or a click); Left and Escape
// close only that box; choosing a sub-item returns its identifier.
#include "screen.h"

#include <libraries/mui.h>

#include "state/state.h"

#include <curses.h>

namespace {

enum : LONG { ID_FILE = 1, ID_OPEN = 10, ID_FIRST = 21, ID_SECOND = 22, ID_FOLLOW = 25, ID_QUIT = 30 };

const struct NewMenu FileMenu[] = {
    {NM_TITLE, "File", 0, 0, 0, (APTR)ID_FILE},
    {NM_ITEM, "Open", "O", 0, 0, (APTR)ID_OPEN},
    {NM_ITEM, "Recent", 0, 0, 0, 0},
    {NM_SUB, "first.csv", 0, 0, 0, (APTR)ID_FIRST},
    {NM_SUB, "second.csv", 0, 0, 0, (APTR)ID_SECOND},
    {NM_ITEM, "Follow", "R", CHECKIT | MENUTOGGLE, 0, (APTR)ID_FOLLOW},
    {NM_ITEM, "Quit", "Q", 0, 0, (APTR)ID_QUIT},
    {NM_END, 0, 0, 0, 0, 0},
};

class TuiMenu : public TuiScreen {
protected:
    void SetUp() override
    {
        TuiScreen::SetUp();
        StartTerminal(24, 80);
        BuildMenuApp();
    }
    void BuildMenuApp()
    {
        struct Object *window = MUI_NewObject(MUIC_Window,
            MUIA_Window_Title, "Menus",
            MUIA_Window_Menustrip, MUI_MakeObject(MUIO_MenustripNM, FileMenu, 0),
            MUIA_Window_RootObject, MUI_NewObject(MUIC_Group,
                Child, MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "contents", TAG_DONE), TAG_DONE),
            TAG_DONE);
        App = MUI_NewObject(MUIC_Application, MUIA_Application_Base, "Menus", MUIA_Application_Window, window, TAG_DONE);
        ASSERT_NE(App, nullptr);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    }
};

struct MenuCase {
    const char *name;
    std::vector<std::string> steps;
    std::vector<LONG> ids;
};

const MenuCase MenuCases[] = {
    {"RightOpensTheSubItems", {"@kf10", "@kcud1", "@kcuf1", "@kcud1", "\r"}, {ID_SECOND}},
    {"ReturnOpensTheSubItems", {"@kf10", "@kcud1", "\r", "\r"}, {ID_FIRST}},
    {"LeftClosesOnlyTheSubItems", {"@kf10", "@kcud1", "@kcuf1", "@kcub1", "@kcud1", "@kcud1", "\r"}, {ID_QUIT}},
    {"EscapeClosesOnlyTheSubItems", {"@kf10", "@kcud1", "@kcuf1", "\033", "@kcuu1", "\r"}, {ID_OPEN}},
    {"CommandKeysReachSubMenusToo", {"\x11"}, {ID_QUIT}},
};

TEST_F(TuiMenu, SubItemsOpenBesideTheirItem)
{
    for (const MenuCase &c : MenuCases) {
        EXPECT_EQ(Steps(c.steps), c.ids) << c.name;
        Send("\033"); // whatever is still open
        Send("\033");
    }
}

// An item that carries a checkmark shows it on or off, as the model has it.
TEST_F(TuiMenu, CheckmarkShowsTheModels)
{
    Send(Key("kf10"));
    int row = Find(L"[ ] Follow");
    ASSERT_GT(row, 0) << platform::tui::ToUtf8(Screen());
    EXPECT_NE(Row(row).find(L"Ctrl+R"), std::wstring::npos);
    EXPECT_NE(Find(L"    Quit"), -1) << "the other labels line up with it";
    Send("\033");
    EXPECT_EQ(Send("\x12"), std::vector<LONG>{ID_FOLLOW}) << "Ctrl+R";
    Send(Key("kf10"));
    EXPECT_GT(Find(L"[x] Follow"), 0) << platform::tui::ToUtf8(Screen());
    Send("\033");
}

// An xterm mouse report (SGR form) of a click at a cell, 0-based.
std::string Click(int y, int x)
{
    std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
    return "\033[<0;" + at + "M" + "\033[<0;" + at + "m";
}

TEST_F(TuiMenu, SubItemsShowAndAreChosenByClicks)
{
    int column = -1;
    ASSERT_EQ(Find(L" File ", &column), 0);
    Send(Click(0, column + 1));
    int recent = Find(L"Recent", &column);
    ASSERT_GT(recent, 0);
    EXPECT_NE(Row(recent).find(L">"), std::wstring::npos) << "an item with sub-items says so";
    EXPECT_EQ(Find(L"first.csv"), -1) << "not open before it is asked for";
    Send(Click(recent, column));
    int second = Find(L"second.csv", &column);
    ASSERT_GT(second, 0) << platform::tui::ToUtf8(Screen());
    EXPECT_EQ(Send(Click(second, column)), std::vector<LONG>{ID_SECOND});
}

} // namespace
