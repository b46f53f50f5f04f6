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

#include "../chart_series.h"
#include "../ratio_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
    char folder[] = "/tmp/tui-chart-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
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

    auto floor = reporter.seconds.find(Charts[0].name);
    std::printf("\nthe screen drawn with the chart window open, 120x40; against the same with no bars, same run:\n");
    for (const BenchChart &chart : Charts) {
        auto found = reporter.seconds.find(chart.name);
        if (found == reporter.seconds.end() || floor == reporter.seconds.end() || &chart == &Charts[0])
            continue;
        // The reporter keeps times in the benchmark's unit: ms.
        std::printf("%-22s %5zu bars: %.3f ms a draw, ratio to no bars %.2fx, to the %.0f ms target %.2f\n",
                    chart.name, chart.bars.size(), found->second, found->second / floor->second, TargetMs,
                    found->second / TargetMs);
    }
    MUI_DisposeObject(App);
    App = nullptr;
    screen.Stop();
    std::filesystem::remove_all(folder);
    return 0;
}
