// The shared table of painted cells (paint_cases.h) on the in-memory screen:
// the program's window shows a quote table, and each case's cell is read
// back from the screen's characters and attributes (its text, where it sits
// in its column, which characters are bold, the colour of its pen); without
// colours the sign alone tells a rise; the title row and the window's title
// stand out by their attributes, in the terminal's own colours; the display
// hook keeps the answer's texts with tidy cells on and off.
#include "screen.h"

#include "paint_cases.h"

#include <mui/NList_mcc.h>
#include <platform/inspect.h>

#include "state/state.h"
#include "table/table.h"

#include <curses.h>

namespace {

using paintcases::PaintCase;

// One character on the screen with what it is drawn with.
struct Drawn {
    wchar_t character = 0;
    attr_t attributes = 0;
    short foreground = -1; // the pen's colour, -1 the terminal's own
};

Drawn DrawnAt(int y, int x)
{
    Drawn drawn;
    cchar_t cell;
    wchar_t text[CCHARW_MAX + 1] = {};
    short pair = 0;
    if (mvwin_wch(stdscr, y, x, &cell) != OK || getcchar(&cell, text, &drawn.attributes, &pair, nullptr) != OK)
        return drawn;
    drawn.character = text[0];
    short background = -1;
    if (pair > 0)
        pair_content(pair, &drawn.foreground, &background);
    return drawn;
}

class TuiPaint : public TuiScreen {
protected:
    void SetUp() override
    {
        TuiScreen::SetUp();
        StartTerminal(30, 100);
        BuildApp();
        std::string path = WriteTable("cases.csv", paintcases::PaintTable);
        ShowTable(path.c_str());
        SetAttrs(QuoteList, MUIA_NList_Active, MUIV_NList_Active_Off); // no row under the cursor
        Apply();
    }
    // Columns `column` of the row that begins with `first`: its screen
    // columns (between the bars around it) on row *y.
    bool CellSpan(const char *first, int column, int *y, int *from, int *to)
    {
        std::wstring name = std::wstring(L"\x2502") + platform::tui::FromUtf8(first);
        *y = Find(name + L" ");
        if (*y < 0)
            *y = Find(name + L"\x2502");
        if (*y < 0)
            return false;
        std::wstring row = Shown(*y);
        std::vector<int> bars;
        for (size_t x = 0; x < row.size(); x++)
            if (row[x] == L'\x2502')
                bars.push_back(static_cast<int>(x));
        if (static_cast<int>(bars.size()) < column + 2)
            return false;
        *from = bars[static_cast<size_t>(column)] + 1;
        *to = bars[static_cast<size_t>(column) + 1];
        return true;
    }
};

class TuiPaintCase : public TuiPaint, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(TuiPaintCase, ShowsTheCellAsTheCaseSays)
{
    const PaintCase &c = GetParam();
    view->SetTableLook(paintcases::LookOf(c));
    Screen();
    int y = 0, from = 0, to = 0;
    ASSERT_TRUE(CellSpan(c.row, c.column, &y, &from, &to)) << platform::tui::ToUtf8(Screen());
    // The last column reaches the edge but aligns within its own width, that
    // of its widest text here, the title.
    if (c.column == 2)
        to = std::min(to, from + static_cast<int>(sizeof "Last Price" - 1));
    std::wstring cell;
    for (int x = from; x < to; x++)
        cell += DrawnAt(y, x).character;
    size_t start = cell.find_first_not_of(L' '), end = cell.find_last_not_of(L' ');
    ASSERT_NE(start, std::wstring::npos) << "nothing in the cell";
    std::wstring text = cell.substr(start, end - start + 1);
    EXPECT_EQ(platform::tui::ToUtf8(text), c.shown) << "[" << platform::tui::ToUtf8(cell) << "]";
    if (c.align == paintcases::Align::Right)
        EXPECT_EQ(end + 1, cell.size()) << "not at the right: [" << platform::tui::ToUtf8(cell) << "]";
    else
        EXPECT_EQ(start, 0u) << "not at the left: [" << platform::tui::ToUtf8(cell) << "]";

    std::wstring bold = platform::tui::FromUtf8(c.bold);
    size_t boldAt = bold.empty() ? std::wstring::npos : text.find(bold);
    ASSERT_TRUE(bold.empty() || boldAt != std::wstring::npos);
    short expected = c.tint == paintcases::Tint::Green ? COLOR_GREEN : c.tint == paintcases::Tint::Red ? COLOR_RED : -1;
    for (size_t i = 0; i < text.size(); i++) {
        Drawn drawn = DrawnAt(y, from + static_cast<int>(start + i));
        bool inBold = boldAt != std::wstring::npos && i >= boldAt && i < boldAt + bold.size();
        EXPECT_EQ((drawn.attributes & A_BOLD) != 0, inBold) << "character " << i;
        if (expected >= 0) {
            EXPECT_EQ(drawn.foreground, expected) << "character " << i;
        } else {
            EXPECT_NE(drawn.foreground, COLOR_GREEN) << "character " << i;
            EXPECT_NE(drawn.foreground, COLOR_RED) << "character " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, TuiPaintCase, ::testing::ValuesIn(paintcases::PaintCases),
                         [](const ::testing::TestParamInfo<PaintCase> &caseInfo) { return std::string(caseInfo.param.name); });

// NO_COLOR or colours switched off: a rise keeps its sign and takes no pen.
TEST_F(TuiPaint, WithoutColoursTheSignAloneTells)
{
    view->SetColours(false);
    Screen();
    int y = 0, from = 0, to = 0;
    ASSERT_TRUE(CellSpan("Rise", 1, &y, &from, &to));
    std::wstring row = Shown(y);
    EXPECT_NE(row.find(L"+0.24"), std::wstring::npos);
    for (int x = from; x < to; x++)
        EXPECT_EQ(DrawnAt(y, x).foreground, -1);
}

// Titles stand out by weight, underline and reverse video, never a fixed colour.
TEST_F(TuiPaint, TitlesStandOutInTheTerminalsOwnColours)
{
    Screen();
    int y = 0, from = 0, to = 0;
    ASSERT_TRUE(CellSpan("Case", 1, &y, &from, &to));
    Drawn title = DrawnAt(y, from);
    EXPECT_EQ(title.character, L'C');
    EXPECT_TRUE(title.attributes & A_BOLD);
    EXPECT_TRUE(title.attributes & A_UNDERLINE);
    EXPECT_EQ(title.foreground, -1);
    int windowTitle = 0;
    ASSERT_EQ(Find(L"Tickerlens - ", &windowTitle), 0) << "the window's title on the menu bar";
    Drawn top = DrawnAt(0, windowTitle);
    EXPECT_TRUE(top.attributes & A_BOLD);
    EXPECT_TRUE(top.attributes & A_REVERSE);
    EXPECT_EQ(top.foreground, -1);
}

TEST_F(TuiPaint, HookKeepsTheAnswersTexts)
{
    for (bool tidy : {true, false}) {
        platform::present::TableLook look;
        look.tidy = tidy;
        view->SetTableLook(look);
        Screen();
        CONST_STRPTR texts[3] = {};
        ASSERT_EQ(NList_DisplayRow(QuoteList, 0, texts, 3), 3);
        EXPECT_STREQ(texts[1], "\"NasdaqNM\"");
        EXPECT_STREQ(texts[2], "16.34\r");
    }
}

} // namespace
