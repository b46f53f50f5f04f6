// The table on the terminal: its bytes above 127 as UTF-8 where they form
// it (as the desktop view reads them) and as Latin-1 otherwise, only the rows on screen asked of the display hook
// however long the table, the keys that move the cursor by the rows on
// screen, the position on the frame, and the entry view beside the table.
#include "screen.h"

#include <libraries/mui.h>
#include <mui/NList_mcc.h>
#include <platform/inspect.h>

#include "table/table.h"
#include "state/state.h"
#include "ui/ui.h"

#include <curses.h>

namespace {

LONG Active()
{
    IPTR active = 0;
    GetAttr(MUIA_NList_Active, QuoteList, &active);
    return static_cast<LONG>(static_cast<SIPTR>(active));
}

class TuiList : public TuiScreen {
protected:
    void SetUp() override
    {
        TuiScreen::SetUp();
        StartTerminal(40, 120);
        BuildApp();
    }
    void Show(const std::string &text)
    {
        std::string path = WriteTable("table.csv", text);
        ShowTable(path.c_str());
        Apply();
    }
};

struct BytesCase {
    const char *name;
    const char *cell;
    const wchar_t *shown;
};


const BytesCase BytesCases[] = {
    {"Latin1Letter", "Caf\xe9", L"Caf\x00e9"},
    {"Latin1Umlaut", "M\xfcnchen", L"M\x00fc" L"nchen"},
    {"Utf8ShowsAsOnTheDesktop", "\xc3\xa9t\xc3\xa9", L"\x00e9t\x00e9"},
    {"CutUtf8IsLatin1", "a\xc3z", L"a\x00c3z"},
    {"OverlongUtf8IsLatin1", "\xc0\xafx", L"\x00c0\x00afx"},
    {"ValidUtf8PairWins", "\xc2\xa3", L"\x00a3"},
    {"C1ControlIsShownAsAQuestionMark", "a\x85z", L"a?z"},
    {"Latin1Symbols", "\xa3" "5 \xb1" "1", L"\x00a3" L"5 \x00b1" L"1"},
};

TEST_F(TuiList, TableBytesAbove127ShowAsUtf8OrLatin1)
{
    std::string text = "Case,Cell\n";
    for (const BytesCase &c : BytesCases)
        text += std::string(c.name) + "," + c.cell + "\n";
    Show(text);
    std::wstring screen = Screen();
    for (const BytesCase &c : BytesCases) {
        int y = Find(platform::tui::FromUtf8(c.name));
        ASSERT_GT(y, 0) << c.name;
        EXPECT_NE(Row(y).find(std::wstring(L"\x2502") + c.shown), std::wstring::npos)
            << c.name << ": " << platform::tui::ToUtf8(Row(y));
    }
}

TEST_F(TuiList, OnlyTheRowsOnScreenAreAskedOfTheHook)
{
    const LONG count = 200000;
    std::string text = "Number,Square\n";
    for (LONG i = 1; i <= count; ++i)
        text += std::to_string(i) + "," + std::to_string(static_cast<long long>(i) * i) + "\n";
    Show(text);
    view->Draw();
    ULONG before = NList_DisplayCalls(QuoteList);
    view->Draw();
    ULONG perScreen = NList_DisplayCalls(QuoteList) - before;
    int listRows = 40 - 1 /* menu bar */ - 2 /* input rows */ - 2 /* frame */ - 1 /* title */ - 2 /* button row, status */;
    EXPECT_LE(perScreen, static_cast<ULONG>(listRows + 1)) << "one call for the title and one per row on screen";
    EXPECT_GE(perScreen, static_cast<ULONG>(listRows));

    Send(Key("kend"));
    EXPECT_EQ(Active(), count - 1);
    EXPECT_GE(Find(L"200000/200000 "), 0) << "the position on the frame";
    int last = Find(L"200000\x2502"); // numbers are right-aligned
    ASSERT_GE(last, 0) << "the last row is on screen";
    EXPECT_NE(Row(last).find(L"40000000000"), std::wstring::npos) << platform::tui::ToUtf8(Row(last));
    Send(Key("khome"));
    EXPECT_EQ(Active(), 0);
    Send(Key("knp"));
    EXPECT_EQ(Active(), listRows - 1) << "a page is the rows on screen, less the one kept";
    Send(Key("kpp"));
    EXPECT_EQ(Active(), 0);
    Send(Key("kcud1"));
    EXPECT_EQ(Active(), 1);
    EXPECT_GE(Find(L"2/200000 "), 0);
}

TEST_F(TuiList, ReturnShowsTheActiveRowBesideTheTableAndEscapeHidesIt)
{
    Show("Symbol,Name,Price\nGOOG,Google,100.5\nBP,BP plc,8.01\n");
    Send(Key("kcud1"));
    Send(Key("kcud1"));
    Send("\r");
    ASSERT_TRUE(EntryViewShown());
    // The entry view: one line per column, the title's cell and the row's.
    int column = -1;
    int y = Find(L"\x2502Symbol\x2502" L"BP", &column);
    ASSERT_GT(y, 0) << platform::tui::ToUtf8(Screen());
    EXPECT_GE(column, 60) << "in the right half, beside the table";
    EXPECT_NE(Row(y + 1).find(L"\x2502Name  \x2502" L"BP plc"), std::wstring::npos) << platform::tui::ToUtf8(Row(y + 1));
    Send("\033");
    EXPECT_FALSE(EntryViewShown());
}

TEST_F(TuiList, LeftAndRightScrollByWholeColumns)
{
    std::string title, row;
    for (int c = 0; c < 30; ++c) {
        title += (c ? "," : "") + std::string("Column") + std::to_string(c);
        row += (c ? "," : "") + std::string("value") + std::to_string(c);
    }
    Show(title + "\n" + row + "\n");
    EXPECT_GE(Find(L"\x2502" L"Column0\x2502"), 0);
    Send(Key("kcuf1"));
    Send(Key("kcuf1"));
    EXPECT_GE(Find(L"\x2502" L"Column2\x2502"), 0);
    EXPECT_LT(Find(L"Column0\x2502"), 0);
    Send(Key("kcub1"));
    EXPECT_GE(Find(L"\x2502" L"Column1\x2502"), 0);
}

// Columns are cut to 40 only when the table is wider than the screen, and
// the last column then takes the room left to the frame's edge.
TEST_F(TuiList, LongCellsShowWholeWhereTheScreenHasRoom)
{
    Show("Key,Text\nk," + std::string(69, 'y') + "z\n");
    EXPECT_GE(Find(L"\x2502" L"k  \x2502" + std::wstring(69, L'y') + L"z"), 0) << platform::tui::ToUtf8(Screen());
    Show("A,B\n" + std::string(70, 'a') + "," + std::string(70, 'b') + "\n");
    EXPECT_GE(Find(L"\x2502" + std::wstring(40, L'a') + L"\x2502" + std::wstring(70, L'b')), 0)
        << platform::tui::ToUtf8(Screen());
}

} // namespace

namespace {

TEST_F(TuiList, HugeCellsAndManyColumnsShowTheirStart)
{
    std::string title = "Huge", row = std::string(5 * 1024 * 1024, 'x');
    for (int c = 1; c < 20000; ++c) {
        title += ",C" + std::to_string(c);
        row += ",v" + std::to_string(c);
    }
    Show(title + "\n" + row + "\n");
    int column = -1;
    int y = Find(L"\x2502" + std::wstring(40, L'x') + L"\x2502" L"v1", &column);
    EXPECT_GT(y, 0) << "the huge cell is cut to a column of 40: " << platform::tui::ToUtf8(Screen());
    for (int i = 0; i < 19990; ++i)
        view->PeerOf(QuoteList).firstColumn++;
    Send(Key("kcuf1"));
    EXPECT_GE(Find(L"\x2502" L"C19991\x2502"), 0) << "far columns are reached: " << platform::tui::ToUtf8(Row(4));
}

} // namespace

namespace {

// A cell whose text changed since the same file was shown before is drawn in
// reverse video (the others as ever), until the next table.
TEST_F(TuiList, ChangedCellsShowInReverseVideo)
{
    auto reversed = [&](const wchar_t *text) {
        int column = -1;
        int y = Find(text, &column);
        EXPECT_GT(y, 0) << platform::tui::ToUtf8(text);
        cchar_t cell;
        mvwin_wch(stdscr, y, column, &cell);
        return (cell.attr & A_REVERSE) != 0;
    };
    std::string path = WriteTable("quotes.csv", "Symbol,Price\nGOOG,100.5\nCSCO,20.1\n");
    ShowTable(path.c_str());
    Apply();
    EXPECT_FALSE(reversed(L"100.5"));
    WriteTable("quotes.csv", "Symbol,Price\nGOOG,101.75\nCSCO,20.1\n");
    ShowTable(path.c_str());
    Apply();
    EXPECT_TRUE(reversed(L"101.75"));
    EXPECT_FALSE(reversed(L"20.1"));
    EXPECT_FALSE(reversed(L"GOOG"));
    ShowTable(path.c_str());
    Apply();
    EXPECT_FALSE(reversed(L"101.75")) << "unchanged since";
}

// The first row on screen is the model's: where the user scrolls is kept
// there (MUIA_NList_First), and the program setting it scrolls the screen.
TEST_F(TuiList, FirstRowOnScreenIsTheModels)
{
    std::string text = "Number\n";
    for (int i = 1; i <= 300; ++i)
        text += "n" + std::to_string(i) + "\n";
    Show(text);
    auto first = [] {
        IPTR value = 0;
        GetAttr(MUIA_NList_First, QuoteList, &value);
        return static_cast<LONG>(value);
    };
    EXPECT_EQ(first(), 0);
    Send(Key("kend"));
    Apply();
    EXPECT_GT(first(), 250) << "scrolled to the end";
    EXPECT_GE(Find(L"n300"), 0);
    SetAttrs(QuoteList, MUIA_NList_First, 100, TAG_DONE);
    std::wstring top = Row(Find(L"Number") + 1);
    EXPECT_NE(top.find(L"n101"), std::wstring::npos) << platform::tui::ToUtf8(top);
    Apply();
    EXPECT_EQ(first(), 100) << "nothing to report back";
}

// Keys that move the cursor bring its row into sight, also after the
// program (or the wheel) scrolled the table elsewhere.
TEST_F(TuiList, TheCursorMovedByKeysStaysInSight)
{
    std::string text = "Number\n";
    for (int i = 1; i <= 300; ++i)
        text += "n" + std::to_string(i) + "\n";
    Show(text);
    SetAttrs(MainWindow, MUIA_Window_ActiveObject, QuoteList, TAG_DONE);
    SetAttrs(QuoteList, MUIA_NList_First, 200, TAG_DONE);
    Apply();
    ASSERT_EQ(Find(L"\x2502n1 "), -1) << "scrolled away from the top";
    Send(Key("kcud1"));
    Apply();
    EXPECT_EQ(Active(), 0);
    EXPECT_GE(Find(L"\x2502n1 "), 0) << "the cursor's row is on screen: " << platform::tui::ToUtf8(Screen());
    Send(Key("kend"));
    Apply();
    EXPECT_EQ(Active(), 299);
    EXPECT_GE(Find(L"n300"), 0);
    SetAttrs(QuoteList, MUIA_NList_First, 0, TAG_DONE);
    Send("/n250");
    EXPECT_EQ(Active(), 249);
    EXPECT_GE(Find(L"\x2502n250 "), 0) << "the row found is on screen: " << platform::tui::ToUtf8(Screen());
}

} // namespace
