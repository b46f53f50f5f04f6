// ShowTable's speed on generated files, against the floor of any loader
// measured in the same run on the same file: read the file into a fresh
// buffer and count its line ends with memchr. Three tables: quote-like rows
// (1,000,000 of them, about 80 MB), 300 columns, and cells full of quoted
// commas and line ends; the plain byte-by-byte scanner runs too, for scale.
// The ratio lines at the end are the result. Start at main.
#include <table/table.h>
#include <table/testing.h>

#include <state/state.h>
#include <mui/NList_mcc.h>
#include <proto/exec.h>

#include <benchmark/benchmark.h>

#include "../ratio_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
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

std::string QuoteLike(size_t rows)
{
    std::string text = "Symbol,Name,Last,Change,Percent,Date,Time,Volume\n";
    static const char *const names[] = {"\"AAPL\",\"Apple Inc.\"", "\"GOOG\",\"Alphabet Inc.\"",
                                        "\"BP.L\",\"BP p.l.c.\"", "\"CSCO\",\"Cisco Systems, Inc.\""};
    char row[160];
    for (size_t r = 0; r < rows; ++r) {
        int n = snprintf(row, sizeof row, "%s,%zu.%02zu,%+d.%02d,\"%+d.%02d%%\",\"10/%zu/2013\",\"4:%02zupm\",%zu\n",
                         names[r % 4], 100 + r % 900, r % 100, static_cast<int>(r % 7) - 3, static_cast<int>(r % 89),
                         static_cast<int>(r % 5) - 2, static_cast<int>(r % 97), 1 + r % 28, r % 60,
                         1000000 + r * 7919 % 90000000);
        text.append(row, static_cast<size_t>(n));
    }
    return text;
}

std::string Wide(size_t rows, size_t columns)
{
    std::string text;
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < columns; ++c)
            text += std::to_string((r * 31 + c) % 10000) + (c + 1 == columns ? "\n" : ",");
    return text;
}

std::string Quoted(size_t rows)
{
    std::string text;
    for (size_t r = 0; r < rows; ++r)
        text += "\"one, two\nthree\",\"" + std::to_string(r) + ",x,y\",plain,\"a\nb\nc, d, e\"\n";
    return text;
}

void Write(const char *name, const std::string &text)
{
    std::string path = Folder + "/" + name + ".csv";
    FILE *file = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    Tables.push_back({name, path, text.size()});
}

void Objects()
{
    OpenLibrary("muimaster.library", 19);
    if (NewTableApplication() == nullptr)
        abort();
}

// The floor: the file into a fresh buffer of the same kind the loader uses,
// then every line end found with memchr.
void Floor(benchmark::State &state, const Table *table)
{
    for (auto _ : state) {
        int fd = open(table->path.c_str(), O_RDONLY);
        struct stat info;
        fstat(fd, &info);
        char *buffer = static_cast<char *>(AllocateLarge(static_cast<size_t>(info.st_size) + 1));
        ssize_t got = read(fd, buffer, static_cast<size_t>(info.st_size));
        close(fd);
        size_t lines = 0;
        for (const char *at = buffer, *end = buffer + got; (at = static_cast<const char *>(memchr(at, '\n', end - at)));
             ++at)
            ++lines;
        benchmark::DoNotOptimize(lines);
        free(buffer);
    }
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
// row into it while its view is disabled, as ShowTable does, without the text.
void Inserts(benchmark::State &state, const Table *table)
{
    ShowTable(table->path.c_str());
    const LONG rows = TableInfo.rows;
    for (auto _ : state) {
        SetAttrs(QuoteListview, MUIA_Disabled, TRUE, TAG_DONE);
        DoMethod(QuoteList, MUIM_NList_Clear);
        for (LONG row = 1; row < rows; ++row)
            DoMethod(QuoteList, MUIM_NList_InsertSingle, static_cast<IPTR>(row + 1), MUIV_NList_Insert_Bottom);
        SetAttrs(QuoteListview, MUIA_Disabled, FALSE, TAG_DONE);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table->bytes));
}


} // namespace

int main(int argc, char **argv)
{
    char folder[] = "/tmp/table-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    Folder = folder;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    Write("quotes", QuoteLike(1000000));
    Write("wide", Wide(20000, 300));
    Write("quoted", Quoted(300000));
    Objects();

    for (const Table &table : Tables) {
        std::string name = table.name;
        benchmark::RegisterBenchmark(("floor/" + name).c_str(), Floor, &table)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("ShowTable/" + name).c_str(), Show, &table, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("ShowTable_plain/" + name).c_str(), Show, &table, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("list_inserts/" + name).c_str(), Inserts, &table)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    printf("\nShowTable against the floor (read + memchr line count), same file, same run;\n"
           "list_inserts is the list's own share (clear and one insert per row, no text):\n");
    for (const Table &table : Tables) {
        std::string name = table.name;
        auto floor = reporter.seconds.find("floor/" + name);
        if (floor == reporter.seconds.end())
            continue;
        for (const char *kind : {"ShowTable", "ShowTable_plain", "list_inserts"}) {
            auto show = reporter.seconds.find(std::string(kind) + "/" + name);
            if (show != reporter.seconds.end())
                printf("ratio %-16s %-7s %6.2fx  (%.1f MB, %.2f ms vs %.2f ms)\n", kind, name.c_str(),
                       show->second / floor->second, table.bytes / 1e6, show->second, floor->second);
        }
    }
    MUI_DisposeObject(App);
    std::filesystem::remove_all(Folder);
    return 0;
}
