// What the desktop view adds to showing a table, for three hard shapes: a
// quote file of 1,000,000 rows, one of 50,000 columns and one with a 20 MB
// cell. Each goes through the real ShowTable into the real main window on
// Qt's offscreen platform; its baseline, measured in the same run, is the
// same ShowTable with the view's work (catching up with the list, sizing
// the columns, painting the first screen) left out. Also: one page of
// scrolling, and the memory the view holds. The ratio lines are the result.
#include <table/table.h>

#include <state/state.h>

#include <mui/NList_mcc.h>
#include <proto/exec.h>
#include <ui/ui.h>

#include "qtview.h"
#include "widgets.h"

#include <benchmark/benchmark.h>

#include "../bench_folder.h"
#include "../quote_rows.h"
#include "../ratio_reporter.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// A hostile answer: a title row and three rows of 50,000 short cells each.
std::string WideRows()
{
    const long columns = 50000;
    std::string text;
    char cell[24];
    for (long row = 0; row < 4; ++row)
        for (long c = 0; c < columns; ++c) {
            int n = row == 0 ? std::snprintf(cell, sizeof cell, "T%ld", c)
                             : std::snprintf(cell, sizeof cell, "%ld", c % 97);
            text.append(cell, size_t(n));
            text += c + 1 < columns ? ',' : '\n';
        }
    return text;
}

// A hostile answer: an ordinary table whose first entry holds a 20 MB note.
std::string HugeCell()
{
    std::string text = "Symbol,Name,Note\n\"AAPL\",\"Apple Inc.\",\"";
    const size_t size = 20u << 20;
    static const char words[] = "quote service answer ";
    text.reserve(size + 200000);
    while (text.size() < size)
        text.append(words, sizeof words - 1);
    text += "\"\n";
    char row[80];
    for (long r = 0; r < 2000; ++r)
        text.append(row, size_t(std::snprintf(row, sizeof row, "\"GOOG\",\"Alphabet Inc.\",\"row %ld\"\n", r)));
    return text;
}

struct TableCase {
    const char *name;
    std::string (*make)();
    long entries;           // what the list must hold once shown
    Qt::Orientation scroll; // the direction a page of scrolling goes
    int pagesAround;        // scrolling wraps after this many pages (0: the whole table)
    std::string path;
};

TableCase Cases[] = {
    {"rows_1000000", [] { return QuoteRows(1000000); }, 1000000, Qt::Vertical, 0, {}},
    {"columns_50000", WideRows, 3, Qt::Horizontal, 0, {}},
    {"cell_20MB", HugeCell, 2001, Qt::Vertical, 2, {}},
};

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
    QApplication::processEvents(); // what the view left for the event loop (layout, the last column)
    View()->viewport()->repaint(); // the first screen, painted now
    View()->horizontalHeader()->viewport()->repaint();
}

void ModelOnly(benchmark::State &state, const TableCase *c)
{
    for (auto _ : state)
        ShowTable(c->path.c_str());
    if (TableInfo.rows != c->entries + 1)
        state.SkipWithError("the table did not load");
}

void WithView(benchmark::State &state, const TableCase *c)
{
    for (auto _ : state) {
        ShowTable(c->path.c_str());
        ShowOnScreen();
    }
    if (View()->model()->rowCount() != c->entries)
        state.SkipWithError("the list does not show the table");
}

void ScrollPage(benchmark::State &state, const TableCase *c)
{
    ShowTable(c->path.c_str());
    ShowOnScreen();
    QScrollBar *bar = c->scroll == Qt::Vertical ? View()->verticalScrollBar() : View()->horizontalScrollBar();
    int page = bar->pageStep() > 0 ? bar->pageStep() : 20;
    int span = c->pagesAround > 0 ? std::min(bar->maximum() + 1, c->pagesAround * page) : bar->maximum() + 1;
    if (span <= page)
        state.SkipWithError("nothing to scroll");
    int at = c->pagesAround > 0 ? 0 : span / 2;
    for (auto _ : state) {
        at = (at + page) % span;
        bar->setValue(at);
        View()->viewport()->repaint();
        View()->horizontalHeader()->viewport()->repaint();
    }
}

std::string Name(const TableCase &c, const char *what)
{
    return std::string(c.name) + "_" + what;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    BenchFolder folder("qt-bench");
    if (!folder.Made())
        return 1;
    for (TableCase &c : Cases) {
        c.path = folder.File(std::string(c.name) + ".csv");
        std::ofstream out(c.path, std::ios::binary);
        out << c.make();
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

    // Memory: each table loaded with the view's work left out, then with it.
    double loaded[std::size(Cases)], shown[std::size(Cases)];
    for (size_t i = 0; i < std::size(Cases); i++) {
        ShowTable(Cases[i].path.c_str());
        loaded[i] = ResidentMB();
        ShowOnScreen();
        shown[i] = ResidentMB();
    }

    for (const TableCase &c : Cases) {
        benchmark::RegisterBenchmark(Name(c, "model_only").c_str(), ModelOnly, &c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(Name(c, "on_screen").c_str(), WithView, &c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(Name(c, "scroll_one_page").c_str(), ScrollPage, &c)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The reporter keeps times in each benchmark's own unit: ms, and us for scrolling.
    std::printf("\nAgainst ShowTable without the view's work, same file, same run:\n");
    for (const TableCase &c : Cases) {
        auto model = reporter.seconds.find(Name(c, "model_only"));
        auto screen = reporter.seconds.find(Name(c, "on_screen"));
        auto scroll = reporter.seconds.find(Name(c, "scroll_one_page"));
        if (model == reporter.seconds.end() || screen == reporter.seconds.end())
            continue;
        std::printf("%-14s ratio on_screen/model_only %7.2fx  (%.1f ms vs %.1f ms: the view adds %.1f ms)", c.name,
                    screen->second / model->second, screen->second, model->second, screen->second - model->second);
        if (scroll != reporter.seconds.end())
            std::printf("; a page of scrolling %.0f us", scroll->second);
        std::printf("\n");
    }
    for (size_t i = 0; i < std::size(Cases); i++)
        std::printf("memory: %.1f MB resident with %s loaded, %.1f MB once shown (the view holds %.1f MB)\n",
                    loaded[i], Cases[i].name, shown[i], shown[i] - loaded[i]);
    MUI_DisposeObject(App);
    return 0;
}
