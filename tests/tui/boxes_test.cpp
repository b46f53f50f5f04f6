// The view's own boxes: the requester answers 1, 2, ... from the left and 0
// for the last gadget (also Escape), by Return on the chosen one or a key
// letter; the configuration window switches colours and the table's look
// and keeps the choice as Save and Use say; the About-the-toolkit window shows what it is built on.
#include "screen.h"

#include <libraries/mui.h>
#include <platform/store.h>

#include "state/state.h"

#include <curses.h>

namespace {

class TuiBoxes : public TuiScreen {
protected:
    void SetUp() override
    {
        TuiScreen::SetUp();
        StartTerminal(30, 100);
        BuildApp();
    }
    // Keys typed before the box opens wait in the terminal for it.
    void TypeAhead(const std::string &bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
};

struct RequestCase {
    const char *name;
    const char *gadgets;
    std::vector<std::string> keys; // "@cap" for a terminal key
    LONG answer;
};

const RequestCase RequestCases[] = {
    {"OnlyGadgetIsZero", "*OK", {"\r"}, 0},
    {"KeyLetterOfTheFirst", "_Yes|_No", {"y"}, 1},
    {"KeyLetterOfTheLast", "_Yes|_No", {"n"}, 0},
    {"ReturnTakesTheFirstWithoutADefault", "A|B|C", {"\r"}, 1},
    {"TheDefaultIsChosenFirst", "A|*B|C", {"\r"}, 2},
    {"RightMovesTheChoice", "A|B|C", {"@kcuf1", "@kcuf1", "\r"}, 0},
    {"TabMovesTheChoice", "A|B|C", {"\t", "\r"}, 2},
    {"EscapeIsTheLast", "A|B|C", {"\033"}, 0},
};

TEST_F(TuiBoxes, RequesterAnswersByGadget)
{
    for (const RequestCase &c : RequestCases) {
        std::string keys;
        for (const std::string &key : c.keys)
            keys += key[0] == '@' ? Key(key.c_str() + 1) : key;
        TypeAhead(keys);
        LONG answer = MUI_RequestA(App, MainWindow, 0, "About", c.gadgets, "\033cSome text\nover two lines", nullptr);
        EXPECT_EQ(answer, c.answer) << c.name;
    }
}

TEST_F(TuiBoxes, ConfigWindowSwitchesColoursAndKeepsThem)
{
    ASSERT_TRUE(view->Colours());
    auto stored = [](platform::StorePlace place) {
        std::map<std::string, std::string> values;
        platform::StoreLoad("Tickerlens.mui", place, values);
        return values["terminal.colours"];
    };
    TypeAhead(" u"); // the check box, then Use
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    EXPECT_FALSE(view->Colours());
    EXPECT_EQ(stored(platform::StorePlace::Env), "0");
    EXPECT_EQ(stored(platform::StorePlace::EnvArc), "") << "Use keeps it for this session only";

    TypeAhead(" c"); // switched back, then Cancel
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    EXPECT_FALSE(view->Colours()) << "Cancel changes nothing";

    TypeAhead(" s");
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    EXPECT_TRUE(view->Colours());
    EXPECT_EQ(stored(platform::StorePlace::EnvArc), "1");
    EXPECT_TRUE(platform::tui::StoredColours("Tickerlens"));
}

// Tab goes from colours to the table's two settings; Space switches each.
TEST_F(TuiBoxes, ConfigWindowSetsTheTableLookAndKeepsIt)
{
    ASSERT_TRUE(view->TableLook().tidy);
    ASSERT_FALSE(view->TableLook().swapTints);
    TypeAhead("\t \t u");
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    EXPECT_FALSE(view->TableLook().tidy);
    EXPECT_TRUE(view->TableLook().swapTints);
    EXPECT_TRUE(view->Colours()) << "colours were not touched";
    std::map<std::string, std::string> values;
    platform::StoreLoad("Tickerlens.mui", platform::StorePlace::Env, values);
    EXPECT_EQ(values["table.cells"], "as sent");
    EXPECT_EQ(values["table.tints"], "rise red");
    EXPECT_FALSE(platform::present::LoadTableLook("Tickerlens").tidy) << "what the next start reads";
}

TEST_F(TuiBoxes, AboutToolkitWindowShowsWhatItIsBuiltOn)
{
    struct Object *about = MUI_NewObject(MUIC_Aboutmui, MUIA_Aboutmui_Application, App, TAG_DONE);
    ASSERT_NE(about, nullptr);
    SetAttrs(about, MUIA_Window_Open, TRUE, TAG_DONE);
    EXPECT_GE(Find(L"Tickerlens toolkit layer (terminal view)"), 0) << platform::tui::ToUtf8(Screen());
    EXPECT_GE(Find(L"Showing: Tickerlens-0.1"), 0);
    EXPECT_GE(Find(L"ncurses"), 0);
    Send("\033");
    IPTR open = TRUE;
    GetAttr(MUIA_Window_Open, about, &open);
    EXPECT_FALSE(open) << "Escape closes it";
}

} // namespace
