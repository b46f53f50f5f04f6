// The chart in the terminal, on the in-memory screen under the program's own
// tree: the chart window as a box with the closes in braille dots inside a
// frame, the price, time, high, low and previous close labels in text, the
// range on show marked among the range buttons, colours only while the
// view has them (NO_COLOR), the empty chart's text, and Escape cancelling
// a chart's download at once.
#include "screen.h"

#include <mui/Chart_mcc.h>
#include <quotes/chart_data.h>

#include "quotes/quotes.h"
#include "state/state.h"
#include "table/table.h"

#include <curses.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

class TuiChart : public TuiScreen {
protected:
    void SetUp() override
    {
        TuiScreen::SetUp();
        StartTerminal(40, 120);
        BuildApp();
        for (LONG i = 0; i < 79; i++)
            bars.push_back({20441, 570 + 5 * i, 78.0 + 0.6 * std::sin(i / 9.0)});
        MakeChartLabels(bars, true, 77.81, 2, labels);
    }

    // The chart as the program shows it: series and labels set, the 5D button
    // marked, the window opened.
    void OpenChart()
    {
        ChartSeries series = {LONG(bars.size()), bars.data()};
        SetAttrs(ChartPlot, MUIA_Chart_Series, &series, MUIA_Chart_Labels, &labels);
        SetAttrs(ChartTopLine, MUIA_Text_Contents, "Cisco Systems, Inc.   78.34   +0.53 (+0.68%)");
        snprintf(ChartTitle, CHART_TITLE_SIZE, "Tickerlens - Chart CSCO");
        SetAttrs(ChartWindow, MUIA_Window_Title, ChartTitle);
        DoMethod(ChartRangeButtons[1], MUIM_NoNotifySet, MUIA_Selected, TRUE);
        SetAttrs(ChartWindow, MUIA_Window_Open, TRUE);
    }

    static bool Braille(wchar_t c) { return c >= 0x2800 && c <= 0x28FF; }

    // The attributes of the cell at (y, x) as last drawn.
    static attr_t CellAttributes(int y, int x)
    {
        cchar_t cell;
        mvin_wch(y, x, &cell);
        wchar_t text[CCHARW_MAX + 1];
        attr_t attributes = 0;
        short pair = 0;
        getcchar(&cell, text, &attributes, &pair, nullptr);
        return attributes | (pair ? COLOR_PAIR(pair) : 0);
    }

    std::vector<ChartBar> bars;
    ChartLabels labels;
};

TEST_F(TuiChart, DrawsTheLineInBrailleInsideABoxWithItsLabels)
{
    OpenChart();
    std::wstring screen = Screen();
    EXPECT_NE(screen.find(L"Tickerlens - Chart CSCO"), std::wstring::npos) << "the window's title";
    EXPECT_NE(screen.find(L"Cisco Systems, Inc.   78.34"), std::wstring::npos) << "the top line";
    for (LONG i = 0; i < labels.priceTicks; i++)
        EXPECT_NE(screen.find(platform::tui::FromUtf8(labels.price[i].text)), std::wstring::npos) << labels.price[i].text;
    EXPECT_NE(screen.find(L"10am"), std::wstring::npos);
    EXPECT_NE(screen.find(platform::tui::FromUtf8(labels.highText)), std::wstring::npos);
    EXPECT_NE(screen.find(platform::tui::FromUtf8(labels.lowText)), std::wstring::npos);
    EXPECT_NE(screen.find(L"Prev. close 77.81"), std::wstring::npos);

    // Every braille cell lies inside the plot's frame: its corners above and
    // below the dots, its sides left and right of them.
    int top = -1, bottom = -1, left = -1, right = -1, dots = 0;
    for (int y = 0; y < screenRows; y++) {
        std::wstring row = Row(y);
        for (int x = 0; x < static_cast<int>(row.size()); x++) {
            if (!Braille(row[x]))
                continue;
            dots++;
            top = top < 0 ? y : std::min(top, y);
            bottom = std::max(bottom, y);
            left = left < 0 ? x : std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_GT(dots, 100) << "the line is drawn";
    ASSERT_GT(left, 0);
    int frameTop = top - 1, frameBottom = bottom + 1;
    while (frameTop > 0 && Row(frameTop)[left - 1] != L'\u250C')
        frameTop--;
    while (frameBottom < screenRows - 1 && Row(frameBottom)[left - 1] != L'\u2514')
        frameBottom++;
    EXPECT_EQ(Row(frameTop)[left - 1], L'\u250C') << "the frame's top left corner";
    EXPECT_EQ(Row(frameBottom)[left - 1], L'\u2514') << "the frame's bottom left corner";
    for (int y = frameTop + 1; y < frameBottom; y++) {
        std::wstring row = Row(y);
        EXPECT_EQ(row[left - 1], L'\u2502') << "the frame's left side, row " << y;
        size_t side = row.find_first_of(L"\u2502\u2524", static_cast<size_t>(left));
        ASSERT_NE(side, std::wstring::npos) << "the frame's right side, row " << y;
        EXPECT_GT(static_cast<int>(side), right) << "row " << y;
    }
}

TEST_F(TuiChart, TheRangeOnShowIsMarked)
{
    OpenChart();
    Screen();
    int x1 = -1, x5 = -1;
    int y1 = Find(L"[ 1D ]", &x1), y5 = Find(L"[ 5D ]", &x5);
    if (y1 < 0) // buttons stretched to their share of the row: "[   1D   ]"
        y1 = Find(L"1D ", &x1), y5 = Find(L"5D ", &x5);
    ASSERT_GE(y1, 0);
    ASSERT_EQ(y1, y5);
    EXPECT_NE(CellAttributes(y5, x5 + 2), CellAttributes(y1, x1 + 2)) << "5D looks pressed, 1D not";
}

TEST_F(TuiChart, ColoursOnlyWhileTheViewHasThem)
{
    OpenChart();
    auto lineAttributes = [this] {
        Screen();
        for (int y = 0; y < screenRows; y++) {
            std::wstring row = Row(y);
            for (int x = 0; x < static_cast<int>(row.size()); x++)
                if (Braille(row[x]) && (CellAttributes(y, x) & A_BOLD))
                    return CellAttributes(y, x);
        }
        return attr_t(0);
    };
    view->SetColours(true);
    attr_t coloured = lineAttributes();
    EXPECT_NE(coloured & A_BOLD, 0u) << "the line stands out";
    if (has_colors()) {
        EXPECT_NE(coloured & A_COLOR, 0u);
    }
    view->SetColours(false); // NO_COLOR, or MUI... switched them off
    EXPECT_EQ(lineAttributes() & A_COLOR, 0u);
}

TEST_F(TuiChart, AChartWithoutBarsSaysSo)
{
    OpenChart();
    SetAttrs(ChartPlot, MUIA_Chart_Series, nullptr);
    std::wstring screen = Screen();
    EXPECT_NE(screen.find(L"No trades in this range"), std::wstring::npos);
    for (wchar_t c : screen)
        EXPECT_FALSE(Braille(c));
}

// A quote service whose charts never come (until it is let go, or 20 s pass).
class StallingCharts {
public:
    StallingCharts()
    {
        service.server.Get("/d/chart.csv", [this](const httplib::Request &, httplib::Response &response) {
            gate.Hold();
            response.set_content("Date,Time,Open,High,Low,Close,Volume\n", "text/csv");
        });
        service.Start();
    }
    ~StallingCharts()
    {
        gate.Release();
        service.Stop();
    }

private:
    AnswerGate gate;
    LocalService service;
};

TEST_F(TuiChart, EscapeCancelsAChartsDownloadAtOnce)
{
    StallingCharts server;
    ShowTable(WriteTable("symbols.csv", "Symbol,Last\n\"GOOG\",17.35\n").c_str());
    Input_ListActivate(QuoteList, 0);
    Apply();
    // The key is on its way before the download starts: the view's pump finds it.
    ASSERT_EQ(write(master, "\033", 1), 1);
    auto start = std::chrono::steady_clock::now();
    LONG result = ShowChart();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result, -1) << "a cancelled download is a failed one";
    EXPECT_LT(seconds, 5.0) << "cancelled at once, not at the time limit";
    std::wstring status = Row(screenRows - 1);
    EXPECT_EQ(status.find(L" Error connecting... cancelled"), 0u) << platform::tui::ToUtf8(status);
    EXPECT_FALSE(platform::tui::Attr(ChartWindow, MUIA_Window_Open)) << "no chart was had";
}

} // namespace
