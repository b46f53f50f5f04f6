// What scrolling costs on the terminal view. A generated quote file goes
// through the real ShowTable into the real main window on an in-memory screen
// (ncurses on a pseudo-terminal of 120x40); each iteration moves the cursor
// one page (as Page Down does) and draws the screen. The baseline, measured
// in the same run, is the same on a table of 1,000 rows: the ratio says how
// much a million rows add to a page of scrolling (nothing, when only the rows
// on screen are drawn). Also: the display hook calls per page, and the jump to
// the last row. The ratio lines at the end are the result.
#include <table/table.h>

#include <state/state.h>

#include <mui/NList_mcc.h>
#include <platform/input.h>
#include <platform/inspect.h>
#include <platform/testing.h>
#include <proto/exec.h>
#include <ui/ui.h>

#include "bench_screen.h"
#include "tuiview.h"

#include <benchmark/benchmark.h>

#include "../bench_folder.h"
#include "../quote_rows.h"
#include "../ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const long LargeRows = 1000000;
const long SmallRows = 1000;
std::string LargePath, SmallPath;
platform::tui::TuiView *View = nullptr;
double HookCallsPerPage = 0;

LONG Entries()
{
    IPTR entries = 0;
    GetAttr(MUIA_NList_Entries, QuoteList, &entries);
    return static_cast<LONG>(entries);
}

// One page down from `at` (wrapping at the end), drawn.
void PageDown(LONG &at, LONG page, LONG entries)
{
    at = (at + page) % entries;
    Input_ListActivate(QuoteList, at);
    Input_Flush();
    View->Draw();
}

void ScrollPages(benchmark::State &state, const std::string &path, long rows)
{
    ShowTable(path.c_str());
    View->Draw();
    LONG entries = Entries();
    if (entries != rows) {
        state.SkipWithError("the table did not load");
        return;
    }
    LONG page = std::max(View->PeerOf(QuoteList).rowsShown - 1, 1);
    LONG at = entries / 2;
    ULONG calls = NList_DisplayCalls(QuoteList);
    long pages = 0;
    for (auto _ : state) {
        PageDown(at, page, entries);
        ++pages;
    }
    if (rows == LargeRows && pages > 0)
        HookCallsPerPage = double(NList_DisplayCalls(QuoteList) - calls) / double(pages);
}

void ScrollSmall(benchmark::State &state) { ScrollPages(state, SmallPath, SmallRows); }
void ScrollLarge(benchmark::State &state) { ScrollPages(state, LargePath, LargeRows); }

void JumpToEnd(benchmark::State &state)
{
    ShowTable(LargePath.c_str());
    View->Draw();
    bool top = false;
    for (auto _ : state) {
        Input_ListActivate(QuoteList, top ? 0 : LargeRows - 1);
        Input_Flush();
        View->Draw();
        top = !top;
    }
}

} // namespace

int main(int argc, char **argv)
{
    BenchFolder folder("tui-bench");
    if (!folder.Made())
        return 1;
    setenv("NO_COLOR", "1", 1);
    LargePath = folder.File("large.csv");
    SmallPath = folder.File("small.csv");
    std::ofstream(LargePath, std::ios::binary) << QuoteRows(LargeRows);
    std::ofstream(SmallPath, std::ios::binary) << QuoteRows(SmallRows);

    BenchScreen screen;
    View = screen.Start(40, 120);
    if (!View)
        return 1;
    std::snprintf(WindowTitle, WINDOW_TITLE_SIZE, "%s", NoFileTitle);
    App = CreateApplication();
    if (!App)
        return 1;
    SetAttrs(MainWindow, MUIA_Window_Open, TRUE);

    benchmark::RegisterBenchmark("scroll_page_1000_rows", ScrollSmall)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("scroll_page_1000000_rows", ScrollLarge)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("jump_top_end_1000000_rows", JumpToEnd)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto small = reporter.seconds.find("scroll_page_1000_rows");
    auto large = reporter.seconds.find("scroll_page_1000000_rows");
    auto jump = reporter.seconds.find("jump_top_end_1000000_rows");
    std::printf("\none page of scrolling, drawn, 120x40 terminal; against the same on %ld rows, same run:\n", SmallRows);
    if (small != reporter.seconds.end() && large != reporter.seconds.end())
        std::printf("ratio 1000000_rows/1000_rows %.2fx  (%.0f us vs %.0f us a page)\n", large->second / small->second,
                    large->second, small->second); // the reporter keeps times in the benchmark's unit, us
    if (jump != reporter.seconds.end() && small != reporter.seconds.end())
        std::printf("ratio jump_top_end/page_1000_rows %.2fx  (%.0f us)\n", jump->second / small->second,
                    jump->second);
    std::printf("display hook calls per page: %.1f (rows on screen: %d)\n", HookCallsPerPage,
                View->PeerOf(QuoteList).rowsShown);

    MUI_DisposeObject(App);
    App = nullptr;
    screen.Stop();
    return 0;
}
