// What the desktop view takes to draw a chart: the program's own chart
// window on Qt's offscreen platform, its chart widget (800x400) repainted
// with five years of daily bars and with a day of one-minute bars; the floor,
// measured in the same run, is the same repaint with no bars (the background
// and the empty chart's text). The target is at most 5 ms a paint; the lines
// at the end give each case's time, its ratio to the floor and to the target.
#include <proto/exec.h>
#include <state/state.h>
#include <ui/ui.h>

#include "qtview.h"

#include <benchmark/benchmark.h>

#include "../bench_folder.h"
#include "../chart_series.h"
#include "../ratio_reporter.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

const double TargetMs = 5;
BenchChart Charts[] = {NoBars(), FiveYearsOfDays(), ADayOfMinutes()};

void Repaint(benchmark::State &state, const BenchChart *chart)
{
    ChartSeries series = {(LONG)chart->bars.size(), chart->bars.data()};
    SetAttrs(ChartPlot, MUIA_Chart_Series, &series, MUIA_Chart_Labels, &chart->labels);
    QWidget *widget = platform::qt::WidgetOf(ChartPlot);
    QApplication::processEvents();
    for (auto _ : state)
        widget->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    BenchFolder folder("qt-chart-bench");
    if (!folder.Made())
        return 1;
    if (!OpenLibrary("muimaster.library", 19) || !platform::qt::CurrentQtView()) {
        std::printf("no Qt view: set QT_QPA_PLATFORM or DISPLAY\n");
        return 1;
    }
    std::snprintf(WindowTitle, WINDOW_TITLE_SIZE, "%s", NoFileTitle);
    App = CreateApplication();
    if (!App)
        return 1;
    SetAttrs(ChartWindow, MUIA_Window_Open, TRUE);
    QWidget *widget = platform::qt::WidgetOf(ChartPlot);
    if (!widget)
        return 1;
    widget->window()->resize(820, 500);
    widget->setFixedSize(800, 400);
    QApplication::processEvents();

    for (const BenchChart &chart : Charts)
        benchmark::RegisterBenchmark(chart.name, Repaint, &chart)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nthe chart widget repainted, 800x400; against the same with no bars, same run:\n");
    PrintAgainstNoBars(reporter, Charts, "paint", 2, TargetMs);
    MUI_DisposeObject(App);
    return 0;
}
