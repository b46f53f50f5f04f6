// What the desktop view adds to showing a large table. A generated quote
// file of 1,000,000 rows goes through the real ShowTable into the real main
// window on Qt's offscreen platform; the baseline, measured in the same run,
// is the same ShowTable with the view's work (catching up with the list and
// painting the first screen) left out. Also: one page of scrolling, and the
// memory the view holds for the table. The ratio lines at the end are the result.
#include <table/table.h>

#include <state/state.h>

#include <mui/NList_mcc.h>
#include <proto/exec.h>
#include <ui/ui.h>

#include "qtview.h"
#include "widgets.h"

#include <benchmark/benchmark.h>

#include "../ratio_reporter.h"

#include <QApplication>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

const long TableRows = 1000000;
std::string TablePath;

std::string QuoteLike(long rows)
{
    std::string text = "Symbol,Name,Last,Change,Date,Time,Volume\n";
    static const char *const names[] = {"\"AAPL\",\"Apple Inc.\"", "\"GOOG\",\"Alphabet Inc.\"",
                                        "\"BP.L\",\"BP p.l.c.\"", "\"CSCO\",\"Cisco Systems, Inc.\""};
    char row[160];
    for (long r = 0; r < rows; ++r) {
        int n = std::snprintf(row, sizeof row, "%s,%ld.%02ld,%+ld.%02ld,\"10/%ld/2013\",\"4:%02ldpm\",%ld\n",
                              names[r % 4], 100 + r % 900, r % 100, r % 7 - 3, r % 89, 1 + r % 28, r % 60,
                              1000000 + r * 7919 % 90000000);
        text.append(row, size_t(n));
    }
    return text;
}

platform::qt::ListView *View()
{
    return dynamic_cast<platform::qt::ListView *>(platform::qt::WidgetOf(QuoteList));
}

// Resident memory in megabytes.
double ResidentMB()
{
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

void ShowOnScreen()
{
    platform::qt::CurrentQtView()->SyncLists();
    View()->viewport()->repaint(); // the first screen, painted now
}

void ModelOnly(benchmark::State &state)
{
    for (auto _ : state)
        ShowTable(TablePath.c_str());
    if (TableInfo.rows != TableRows + 1)
        state.SkipWithError("the table did not load");
}

void WithView(benchmark::State &state)
{
    for (auto _ : state) {
        ShowTable(TablePath.c_str());
        ShowOnScreen();
    }
    if (View()->model()->rowCount() != TableRows)
        state.SkipWithError("the list does not show the table");
}

void ScrollPage(benchmark::State &state)
{
    ShowTable(TablePath.c_str());
    ShowOnScreen();
    QScrollBar *bar = View()->verticalScrollBar();
    int page = bar->pageStep() > 0 ? bar->pageStep() : 20;
    int at = TableRows / 2;
    for (auto _ : state) {
        at = (at + page) % TableRows;
        bar->setValue(at);
        View()->viewport()->repaint();
    }
}


} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char folder[] = "/tmp/qt-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    TablePath = std::string(folder) + "/quotes.csv";
    {
        std::ofstream out(TablePath, std::ios::binary);
        out << QuoteLike(TableRows); // and the title row
    }
    if (!OpenLibrary("muimaster.library", 19) || !platform::qt::CurrentQtView()) {
        std::printf("no Qt view: set QT_QPA_PLATFORM or DISPLAY\n");
        return 1;
    }
    std::snprintf(WindowTitle, WINDOW_TITLE_SIZE, "%s", NoFileTitle);
    App = CreateApplication();
    if (!App)
        return 1;
    SetAttrs(MainWindow, MUIA_Window_Open, TRUE);
    platform::qt::WidgetOf(MainWindow)->resize(800, 600);
    QApplication::processEvents();

    // Memory: the table loaded with the view's work left out, then with it.
    ShowTable(TablePath.c_str());
    double loaded = ResidentMB();
    ShowOnScreen();
    double shown = ResidentMB();

    benchmark::RegisterBenchmark("ShowTable_model_only", ModelOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ShowTable_on_screen", WithView)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("scroll_one_page", ScrollPage)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto model = reporter.seconds.find("ShowTable_model_only");
    auto screen = reporter.seconds.find("ShowTable_on_screen");
    std::printf("\n%ld rows, against ShowTable without the view's work, same file, same run:\n", TableRows);
    if (model != reporter.seconds.end() && screen != reporter.seconds.end())
        std::printf("ratio on_screen/model_only %.2fx  (%.1f ms vs %.1f ms: the view adds %.1f ms)\n",
                    screen->second / model->second, screen->second, model->second, screen->second - model->second);
    std::printf("memory: %.1f MB resident with the table loaded, %.1f MB once shown (the view holds %.1f MB)\n", loaded,
                shown, shown - loaded);
    MUI_DisposeObject(App);
    std::filesystem::remove_all(folder);
    return 0;
}
