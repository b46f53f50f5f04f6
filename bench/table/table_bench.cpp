// ShowTable's speed on generated files, against the floor of any loader
// measured in the same run on the same file: read the file into a fresh
// buffer and count its line ends with memchr, the buffer advised for huge
// pages (the floor a fast loader cannot beat) and a plain one beside it.
// In process (Google Benchmark): quote-like rows (1,000,000 and 13,000,000
// of them, 75 MB and 1 GB), 300 columns, and cells full of quoted commas and
// line ends, with the plain byte-by-byte scanner for scale. Then the targets
// as whole processes (targets.cpp, sizes.cpp; --no-targets leaves them
// out). The 1 GB table is written once into the build folder. `table_bench
// --floor FILE` (or --floor-plain, --floor-parallel) is a floor as a
// process of its own; `table_bench --without-huge-pages PROGRAM ARGS...`
// runs a program with huge pages disabled, and `table_bench --peer BYTES small|huge`
// is the scarce-huge-pages target's peer (--scarce-alone runs that target
// alone). Start at main.
#include <table/table.h>
#include <table/testing.h>

#include <state/state.h>
#include <mui/NList_mcc.h>
#include <proto/exec.h>

#include <benchmark/benchmark.h>

#include "../ratio_reporter.h"
#include "tables.h"
#include "targets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Folder;

struct Table {
    const char *name;
    std::string path;
    size_t bytes;
};
std::vector<Table> Tables;

void Write(const char *name, const std::string &text)
{
    std::string path = Folder + "/" + name + ".csv";
    FILE *file = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    Tables.push_back({name, path, text.size()});
}

void Add(const char *name, const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        Tables.push_back({name, path, static_cast<size_t>(info.st_size)});
}

void Objects()
{
    OpenLibrary("muimaster.library", 19);
    if (NewTableApplication() == nullptr)
        abort();
}

void Floor(benchmark::State &state, const Table *table, bool hugePages)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAndCountLines(table->path.c_str(), hugePages));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table->bytes));
}

void Show(benchmark::State &state, const Table *table, bool plain)
{
    SetPlainScanner(plain);
    for (auto _ : state)
        ShowTable(table->path.c_str());
    SetPlainScanner(FALSE);
    if (LoadError != 0 || TableInfo.rows == 0)
        state.SkipWithError("the table did not load");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table->bytes));
}

// The list's own share: clearing QuoteList and inserting one entry per data
// row into it while its view is disabled, in runs as ShowTable does, without
// the text.
void Inserts(benchmark::State &state, const Table *table)
{
    ShowTable(table->path.c_str());
    const LONG rows = TableInfo.rows;
    std::vector<IPTR> run(1024);
    for (auto _ : state) {
        SetAttrs(QuoteListview, MUIA_Disabled, TRUE, TAG_DONE);
        DoMethod(QuoteList, MUIM_NList_Clear);
        for (LONG row = 1; row < rows; row += static_cast<LONG>(run.size())) {
            LONG n = std::min<LONG>(static_cast<LONG>(run.size()), rows - row);
            for (LONG k = 0; k < n; ++k)
                run[static_cast<size_t>(k)] = static_cast<IPTR>(row + k + 1);
            DoMethod(QuoteList, MUIM_NList_Insert, run.data(), n, MUIV_NList_Insert_Bottom);
        }
        SetAttrs(QuoteListview, MUIA_Disabled, FALSE, TAG_DONE);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table->bytes));
}

// The 13,000,000-row table in the build folder, written when missing.
std::string BigTable()
{
    std::string path = std::string(BENCH_DATA) + "/quotes13m.csv";
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && info.st_size > 900000000)
        return path;
    std::filesystem::create_directories(BENCH_DATA);
    printf("writing %s ...\n", path.c_str());
    fflush(stdout);
    return WriteQuoteLike(path + ".part", 13000000) && rename((path + ".part").c_str(), path.c_str()) == 0 ? path : "";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "--without-huge-pages") == 0) {
        // Inherited by the program, as its own setting would be.
        prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
        execv(argv[2], argv + 2);
        return 127;
    }
    if (argc == 4 && strcmp(argv[1], "--peer") == 0)
        return RunPeer(strtoull(argv[2], nullptr, 10), strcmp(argv[3], "huge") == 0);
    if (argc == 3 && strcmp(argv[1], "--floor-parallel") == 0) {
        long long lines = ReadAndCountLinesOnAllCores(argv[2]);
        printf("%lld\n", lines);
        return lines < 0 ? 1 : 0;
    }
    if (argc == 3 && (strcmp(argv[1], "--floor") == 0 || strcmp(argv[1], "--floor-plain") == 0)) {
        long long lines = ReadAndCountLines(argv[2], strcmp(argv[1], "--floor") == 0);
        printf("%lld\n", lines);
        return lines < 0 ? 1 : 0;
    }
    char folder[] = "/tmp/table-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    Folder = folder;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    std::string quotes = Folder + "/quotes.csv", big = BigTable();
    if (!WriteQuoteLike(quotes, 1000000))
        return 1;
    Add("quotes", quotes);
    Add("quotes13m", big);
    Write("wide", Wide(20000, 300));
    Write("quoted", Quoted(300000));
    Objects();

    for (const Table &table : Tables) {
        std::string name = table.name;
        bool huge = name == "quotes13m";
        benchmark::RegisterBenchmark(("floor/" + name).c_str(), Floor, &table, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("floor_plain/" + name).c_str(), Floor, &table, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("ShowTable/" + name).c_str(), Show, &table, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        if (!huge)
            benchmark::RegisterBenchmark(("ShowTable_plain/" + name).c_str(), Show, &table, true)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark(("list_inserts/" + name).c_str(), Inserts, &table)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    bool targets = true, scarceAlone = false;
    for (int i = 1; i < argc; ++i) {
        targets = targets && strcmp(argv[i], "--no-targets") != 0;
        scarceAlone = scarceAlone || strcmp(argv[i], "--scarce-alone") == 0;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    if (!scarceAlone)
        benchmark::RunSpecifiedBenchmarks(&reporter);

    printf("\nIn process, against the huge-page floor (read + memchr line count), same file, same run;\n"
           "list_inserts is the list's own share (clear and one insert per row, no text):\n");
    for (const Table &table : Tables) {
        std::string name = table.name;
        auto floor = reporter.seconds.find("floor/" + name);
        if (floor == reporter.seconds.end())
            continue;
        for (const char *kind : {"floor_plain", "ShowTable", "ShowTable_plain", "list_inserts"}) {
            auto show = reporter.seconds.find(std::string(kind) + "/" + name);
            if (show != reporter.seconds.end())
                printf("ratio %-16s %-9s %6.2fx  (%.1f MB, %.2f ms vs %.2f ms)\n", kind, name.c_str(),
                       show->second / floor->second, table.bytes / 1e6, show->second, floor->second);
        }
    }
    MUI_DisposeObject(App);
    App = nullptr;

    TargetPaths paths;
    paths.self = std::filesystem::canonical("/proc/self/exe").string();
    paths.tabledump = TABLEDUMP;
    paths.startProgram = START_PROGRAM;
    paths.emptyWindow = EMPTY_WINDOW;
    paths.firstPaintWatcher = FIRST_PAINT_WATCHER;
    paths.quotes1m = quotes;
    paths.quotes13m = big;
    paths.polars = POLARS_FOLDER;
    paths.folder = Folder;
    if (scarceAlone)
        RunScarceTargetAlone(paths);
    else if (targets)
        RunTargets(paths);
    std::filesystem::remove_all(Folder);
    return 0;
}
