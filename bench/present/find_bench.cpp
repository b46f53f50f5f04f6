// What finding a row costs, as both views' find lines do it: a generated
// quote file of 1,000,000 rows goes through the real ShowTable into the
// table's own window (headless), and each iteration asks the presentation
// layer for a text no row holds, so the whole table is searched (a find's
// worst case), through the display hook as the views read it. The floor,
// measured in the same run, compares every byte of the same cells in one
// plain pass, without the hook or the list. Target: a find through the
// whole table in at most 100 ms. The ratio lines at the end are the result.
#include <table/table.h>

#include <state/state.h>

#include <mui/NList_mcc.h>
#include <platform/present.h>
#include <proto/exec.h>

#include <benchmark/benchmark.h>

#include "../bench_folder.h"
#include "../quote_rows.h"
#include "../ratio_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const long Rows = 1000000;
const char Missing[] = "frankfurt"; // held by no row: the find goes through all of them

// Every byte of every cell compared with the text's first letter, either case, as a find must at least.
void FloorPass(benchmark::State &state)
{
    const char *text = TableInfo.text;
    size_t length = static_cast<size_t>(TableInfo.textLength);
    for (auto _ : state) {
        size_t hits = 0;
        for (size_t i = 0; i < length; ++i)
            hits += (text[i] | 0x20) == Missing[0];
        benchmark::DoNotOptimize(hits);
    }
}

void FindAllRows(benchmark::State &state)
{
    for (auto _ : state) {
        platform::present::FindResult found = platform::present::FindRow(QuoteList, Missing, 0, 1);
        if (found.position >= 0)
            state.SkipWithError("a row held the text");
        benchmark::DoNotOptimize(found);
    }
}

} // namespace

int main(int argc, char **argv)
{
    BenchFolder folder("find-bench");
    if (!folder.Made())
        return 1;
    std::string path = folder.File("large.csv");
    std::ofstream(path, std::ios::binary) << QuoteRows(Rows);
    struct Library *muimaster = OpenLibrary("muimaster.library", 19);
    App = NewTableApplication();
    if (!App)
        return 1;
    ShowTable(path.c_str());
    IPTR entries = 0;
    GetAttr(MUIA_NList_Entries, QuoteList, &entries);
    if (static_cast<long>(entries) != Rows)
        return 1;

    benchmark::RegisterBenchmark("floor_one_pass_over_the_cells", FloorPass)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("find_1000000_rows", FindAllRows)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto floor = reporter.seconds.find("floor_one_pass_over_the_cells");
    auto find = reporter.seconds.find("find_1000000_rows");
    if (floor != reporter.seconds.end() && find != reporter.seconds.end()) {
        std::printf("\na find through %ld rows of 7 cells (none holds the text), against one pass over their bytes:\n",
                    Rows);
        // The reporter keeps times in the benchmark's unit, ms.
        std::printf("ratio find/floor %.2fx  (%.1f ms vs %.1f ms)\n", find->second / floor->second, find->second,
                    floor->second);
        std::printf("target: at most 100 ms for the whole table: %s\n", find->second <= 100.0 ? "met" : "NOT met");
    }
    MUI_DisposeObject(App);
    App = nullptr;
    CloseLibrary(muimaster);
    return 0;
}
