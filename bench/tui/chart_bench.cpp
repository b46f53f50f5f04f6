// What the terminal view takes to draw a chart: the program's own chart
// window, a box over the main window on an in-memory screen (ncurses on a
// pseudo-terminal of 120x40), drawn whole with five years of daily bars and
// with a day of one-minute bars; the floor, measured in the same run, is the
// same draw with no bars. The target is at most 5 ms a draw; the lines at
// the end give each case's time, its ratio to the floor and to the target.
#include <state/state.h>
#include <ui/ui.h>

#include "bench_screen.h"
#include "tuiview.h"

#include <benchmark/benchmark.h>

#include "../bench_folder.h"
#include "../chart_series.h"
#include "../ratio_reporter.h"

#include <cstdio>
#include <cstdlib>

namespace {

const double TargetMs = 5;
BenchChart Charts[] = {NoBars(), FiveYearsOfDays(), ADayOfMinutes()};
platform::tui::TuiView *View = nullptr;

void Draw(benchmark::State &state, const BenchChart *chart)
{
    ChartSeries series = {(LONG)chart->bars.size(), chart->bars.data()};
    SetAttrs(ChartPlot, MUIA_Chart_Series, &series, MUIA_Chart_Labels, &chart->labels);
    for (auto _ : state)
        View->Draw();
}

} // namespace

int main(int argc, char **argv)
{
    BenchFolder folder("tui-chart-bench");
    if (!folder.Made())
        return 1;
    BenchScreen screen;
    View = screen.Start(40, 120);
    if (!View)
        return 1;
    std::snprintf(WindowTitle, WINDOW_TITLE_SIZE, "%s", NoFileTitle);
    App = CreateApplication();
    if (!App)
        return 1;
    SetAttrs(MainWindow, MUIA_Window_Open, TRUE);
    SetAttrs(ChartWindow, MUIA_Window_Open, TRUE);

    for (const BenchChart &chart : Charts)
        benchmark::RegisterBenchmark(chart.name, Draw, &chart)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nthe screen drawn with the chart window open, 120x40; against the same with no bars, same run:\n");
    PrintAgainstNoBars(reporter, Charts, "draw", 3, TargetMs);
    MUI_DisposeObject(App);
    App = nullptr;
    screen.Stop();
    return 0;
}
