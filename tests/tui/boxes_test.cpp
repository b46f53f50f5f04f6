// The view's own boxes: the requester answers 1, 2, ... from the left and 0
// for the last gadget (also Escape), by Return on the chosen one or a key
// letter; the configuration window switches colours and the table's look
// and keeps the choice as Save and Use say, with the desktop's settings kept
// beside it, or says why it could not; the About-the-toolkit window shows
// what it is built on.
#include "screen.h"

#include <libraries/mui.h>
#include <platform/store.h>
#include <platform/volumes.h>

#include "state/state.h"

#include <curl/curl.h>
#include <curses.h>

#include <sys/ioctl.h>

#include <filesystem>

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

// The desktop's fonts share the set: a save here keeps them in both places.
TEST_F(TuiBoxes, ConfigWindowKeepsTheDesktopsSettings)
{
    const std::map<std::string, std::string> desktop = {{"font.list", "Sans,17"}, {"font.text", "Serif,9"}};
    for (platform::StorePlace place : {platform::StorePlace::Env, platform::StorePlace::EnvArc})
        ASSERT_TRUE(platform::StoreSave("Tickerlens.mui", place, desktop));
    auto stored = [](platform::StorePlace place) {
        std::map<std::string, std::string> values;
        platform::StoreLoad("Tickerlens.mui", place, values);
        return values;
    };
    TypeAhead(" s");
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    for (platform::StorePlace place : {platform::StorePlace::Env, platform::StorePlace::EnvArc}) {
        std::map<std::string, std::string> values = stored(place);
        EXPECT_EQ(values["font.list"], "Sans,17");
        EXPECT_EQ(values["font.text"], "Serif,9");
        EXPECT_EQ(values["terminal.colours"], "0");
    }
    TypeAhead(" u");
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    EXPECT_EQ(stored(platform::StorePlace::Env)["font.list"], "Sans,17");
    EXPECT_EQ(stored(platform::StorePlace::Env)["terminal.colours"], "1");
    EXPECT_EQ(stored(platform::StorePlace::EnvArc)["terminal.colours"], "0") << "Use keeps the saved set";
}

// A save that cannot write says so on the status line and leaves the box
// open with nothing changed: the keys after Save are still the box's ("g"
// is nothing there; in the main window it would be Get Quote!), and Cancel
// closes it.
TEST_F(TuiBoxes, ConfigWindowThatCannotSaveSaysSoAndStaysOpen)
{
    const std::string planted = platform::MapPath("ENVARC:") + "/.Tickerlens.mui.new";
    ASSERT_TRUE(std::filesystem::create_directories(planted));
    const std::string message = "Settings not saved: " + planted + ": Is a directory";
    TypeAhead(" sgc");
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    IPTR line = 0;
    GetAttr(MUIA_Application_Console, App, &line);
    EXPECT_STREQ(reinterpret_cast<const char *>(line), message.c_str());
    EXPECT_TRUE(view->Colours()) << "nothing is applied";
    EXPECT_EQ(Send(""), std::vector<LONG>{}) << "the keys after Save went to the box";
    EXPECT_GE(Find(L"Settings not saved: "), 0) << platform::tui::ToUtf8(Screen());
    std::map<std::string, std::string> values;
    EXPECT_FALSE(platform::StoreLoad("Tickerlens.mui", platform::StorePlace::Env, values)) << "nothing stored";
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

// In a narrow terminal the configuration window's hint goes on below rather than being cut.
TEST_F(TuiBoxes, ConfigWindowShowsItsHintWholeInANarrowTerminal)
{
    struct winsize size = {};
    size.ws_row = 20;
    size.ws_col = 44;
    ioctl(master, TIOCSWINSZ, &size);
    resizeterm(20, 44);
    Screen();
    TerminalOutput();
    TypeAhead("c");
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    std::string drawn = TerminalOutput("session");
    EXPECT_NE(drawn.find("session"), std::string::npos) << "the hint's end never reached the screen";
}

// In a terminal too narrow for a line of the window (libcurl's versions at
// 80 columns), the line goes on below instead of being cut at the box's edge.
TEST_F(TuiBoxes, AboutToolkitWindowShowsItsLongLinesWholeInANarrowTerminal)
{
    struct winsize size = {};
    size.ws_row = 30;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    resizeterm(30, 80);
    struct Object *about = MUI_NewObject(MUIC_Aboutmui, MUIA_Aboutmui_Application, App, TAG_DONE);
    ASSERT_NE(about, nullptr);
    SetAttrs(about, MUIA_Window_Open, TRUE, TAG_DONE);
    std::wstring screen = Screen();
    std::string versions = curl_version();
    for (size_t at = 0; at < versions.size();) {
        size_t end = std::min(versions.find(' ', at), versions.size());
        std::string word = versions.substr(at, end - at);
        EXPECT_NE(screen.find(platform::tui::FromUtf8(word.c_str())), std::wstring::npos)
            << word << "\n" << platform::tui::ToUtf8(screen);
        at = end + 1;
    }
    Send("\033");
}

} // namespace
