// The keys people expect, in the terminal: the find line under the table
// (what is typed moves the cursor, Return and F3 go on, the note on the
// status line, the matches marked, Escape closes it, its letters reach no
// button), Ctrl+C copying the active row through OSC 52 with the interrupt
// character off, the key list (F1, ?) and the menu showing no command key a
// terminal cannot send, and fields that show their text from the start after
// the terminal was made smaller and larger again.
#include "screen.h"

#include <libraries/mui.h>
#include <mui/BetterString_mcc.h>
#include <mui/NList_mcc.h>
#include <platform/present.h>

#include "state/state.h"
#include "table/table.h"
#include "ui/ui.h"

#include <curses.h>

#include <csignal>
#include <regex>

#include <sys/ioctl.h>
#include <termios.h>

namespace {

LONG Active()
{
    IPTR active = 0;
    GetAttr(MUIA_NList_Active, QuoteList, &active);
    return static_cast<LONG>(static_cast<SIPTR>(active));
}

std::string Field(struct Object *field)
{
    IPTR text = 0;
    GetAttr(MUIA_String_Contents, field, &text);
    return text ? reinterpret_cast<const char *>(text) : "";
}

class TuiFind : public TuiScreen {
protected:
    void SetUp() override
    {
        TuiScreen::SetUp();
        StartTerminal(30, 100);
        BuildApp();
        std::string path = WriteTable("quotes.csv", "Symbol,Name\n\"GOOG\",\"Alphabet\"\nCSCO,Cisco\nBP,\"BP plc\"\n"
                                                    "GOOG.F,Alphabet Frankfurt\n");
        ShowTable(path.c_str());
        Apply();
    }
    std::wstring StatusLine() { return Row(30 - 1); }
};

TEST_F(TuiFind, TypingMovesTheCursorAndReturnGoesOn)
{
    Send("/");
    EXPECT_GE(Find(L"Find: "), 0) << "the find line under the table";
    Send("goo");
    EXPECT_EQ(Active(), 0);
    Send("\r");
    EXPECT_EQ(Active(), 3) << "Return: the next row that holds it";
    Send("\r");
    EXPECT_EQ(Active(), 0) << "round the end";
    EXPECT_NE(StatusLine().find(L"Found from the top again"), std::wstring::npos)
        << platform::tui::ToUtf8(StatusLine());
    Send(Key("kf15")); // Shift+F3
    EXPECT_EQ(Active(), 3) << "the row before, round the start";
    Send(Key("kf3"));
    EXPECT_EQ(Active(), 0);
    Send("x");
    EXPECT_EQ(Active(), 0) << "no row holds it: the cursor stays";
    EXPECT_NE(StatusLine().find(L"No row holds \"goox\""), std::wstring::npos) << platform::tui::ToUtf8(StatusLine());
    Send("\x7f"); // Backspace
    Send("\033");
    EXPECT_EQ(Find(L"Find: "), -1) << "Escape closes it";
    EXPECT_EQ(Active(), 0) << "the row found stays active";
    EXPECT_EQ(Field(SymbolField), "");
    EXPECT_EQ(Field(TagField), "");
}

TEST_F(TuiFind, LettersOfTheFindLineReachNoButton)
{
    SetAttrs(SymbolField, MUIA_String_Contents, "csco", TAG_DONE);
    Send("\x06"); // Ctrl+F
    std::vector<LONG> ids = Send("stg");
    EXPECT_TRUE(ids.empty()) << "s, t and g went to the find line";
    EXPECT_EQ(Field(SymbolField), "csco");
    EXPECT_GE(Find(L"Find: stg"), 0);
}

TEST_F(TuiFind, MatchesInTheRowsShownAreMarked)
{
    auto underlined = [&](const wchar_t *text) {
        int column = -1;
        int y = Find(text, &column);
        EXPECT_GT(y, 0) << platform::tui::ToUtf8(text);
        cchar_t cell;
        mvwin_wch(stdscr, y, column, &cell);
        return (cell.attr & A_UNDERLINE) != 0;
    };
    Send("/");
    Send("cisco");
    EXPECT_TRUE(underlined(L"Cisco"));
    EXPECT_FALSE(underlined(L"CSCO"));
    Send("\033");
    EXPECT_FALSE(underlined(L"Cisco")) << "closed: nothing marked";
}

TEST_F(TuiFind, CtrlCCopiesTheActiveRowThroughOsc52)
{
    Input_ListActivate(QuoteList, 2);
    Apply();
    Screen();
    TerminalOutput(); // what was drawn so far
    std::vector<LONG> ids = Send("\x03");
    EXPECT_TRUE(ids.empty());
    // "BP\t\"BP plc\"" in base64
    std::string sent = TerminalOutput("\033]52;c;");
    EXPECT_NE(sent.find("\033]52;c;QlAJIkJQIHBsYyI=\033\\"), std::string::npos);
    EXPECT_NE(StatusLine().find(L"Row 3 copied to the terminal's clipboard"), std::wstring::npos)
        << platform::tui::ToUtf8(StatusLine());
    EXPECT_TRUE(App != nullptr) << "the program goes on";
}

TEST_F(TuiFind, InterruptCharacterIsOffWhileTheScreenIsUp)
{
    struct termios modes;
    ASSERT_EQ(tcgetattr(master, &modes), 0); // the pseudo-terminal's modes, as its other end has them
    EXPECT_EQ(modes.c_cc[VINTR], _POSIX_VDISABLE) << "Ctrl+C is a key, not an interrupt";
}

// Stopped from outside and continued (kill -STOP, then fg), the program finds
// the shell's modes on its terminal: it puts its own back and paints the whole screen again.
TEST_F(TuiFind, ModesAndScreenComeBackAfterAStopFromOutside)
{
    Screen();
    TerminalOutput();
    struct termios shell;
    ASSERT_EQ(tcgetattr(master, &shell), 0);
    shell.c_lflag |= ICANON | ECHO; // as the shell leaves them while the program is stopped
    shell.c_cc[VINTR] = 3;
    ASSERT_EQ(tcsetattr(master, TCSANOW, &shell), 0);
    raise(SIGCONT);
    Screen();
    struct termios modes;
    ASSERT_EQ(tcgetattr(master, &modes), 0);
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u) << "keys go to the program one by one, unechoed";
    EXPECT_EQ(modes.c_cc[VINTR], _POSIX_VDISABLE);
    const std::string clear = "\033[H\033[2J";
    EXPECT_NE(TerminalOutput(clear).find(clear), std::string::npos) << "the whole screen painted again";
}

TEST_F(TuiFind, KeyListComesFromTheKeyMapAndTheMenu)
{
    std::vector<std::wstring> lines = platform::tui::KeyListLines(MainWindow, 1000);
    std::wstring all;
    for (const std::wstring &line : lines)
        all += line + L"\n";
    // Narrower, every line fits and every description is there whole, going on in lines of its own.
    for (int width : {74, 60}) {
        std::wstring words;
        for (const std::wstring &line : platform::tui::KeyListLines(MainWindow, width)) {
            EXPECT_LE(platform::tui::TextWidth(line), width) << platform::tui::ToUtf8(line);
            words += L" " + line;
        }
        words = std::regex_replace(words, std::wregex(L" +"), L" ");
        for (const platform::present::KeyHelp &key : platform::present::KeyListFor(MainWindow, false))
            EXPECT_NE(words.find(platform::tui::FromUtf8(key.does.c_str())), std::wstring::npos)
                << width << ": " << key.does;
    }
    for (const wchar_t *wanted : {L"Menu items:", L"Ctrl+L", L"Stock Exchange Help", L"Ctrl+R", L"F1", L"Ctrl+F",
                                  L"In the find line:", L"Shift+F3"})
        EXPECT_NE(all.find(wanted), std::wstring::npos) << platform::tui::ToUtf8(wanted);
    EXPECT_EQ(all.find(L"Ctrl+?"), std::wstring::npos) << "a terminal cannot send it";
    EXPECT_EQ(all.find(L"Shift+Return"), std::wstring::npos) << "nor this";
    // F1 opens the box and Escape closes it again; ? does the same outside a field.
    for (const std::string &key : {Key("kf1"), std::string("?")}) {
        Send(key + "\033");
        EXPECT_EQ(Find(L"─ Keys ─"), -1);
        EXPECT_EQ(Field(SymbolField), "");
    }
}

TEST_F(TuiFind, MenuShowsNoCommandKeyATerminalCannotSend)
{
    Send(Key("kf10"));
    int about = Find(L"About...");
    ASSERT_GT(about, 0) << platform::tui::ToUtf8(Screen());
    EXPECT_EQ(Row(about).find(L"Ctrl+?"), std::wstring::npos) << platform::tui::ToUtf8(Row(about));
    EXPECT_NE(Row(Find(L"Stock Exchange Help")).find(L"Ctrl+L"), std::wstring::npos);
    EXPECT_GT(Find(L"Keys..."), 0);
    Send("\033");
}

// A long text in a field that was narrowed and widened again shows from its start.
TEST_F(TuiFind, FieldsShowTheirTextFromTheStartAfterAResize)
{
    const std::string text = "goog+csco+bp+msft+aapl+ibm+intc+orcl";
    SetAttrs(SymbolField, MUIA_String_Contents, text.c_str(), TAG_DONE);
    SetAttrs(TagField, MUIA_String_Contents, "snl1", TAG_DONE);
    Send("\t"); // the symbols field active, its cursor at the end
    Send("\t"); // and left again
    for (int columns : {40, 100}) {
        struct winsize size = {};
        size.ws_row = 30;
        size.ws_col = static_cast<unsigned short>(columns);
        ioctl(master, TIOCSWINSZ, &size);
        resizeterm(30, columns);
        Screen();
    }
    EXPECT_GE(Find(platform::tui::FromUtf8(("[" + text).c_str())), 0) << platform::tui::ToUtf8(Screen());
}

} // namespace
