// Each target pairs two commands, A B A B, after a warm-up, and reads the
// median of the per-pair ratios (or of the times), so a machine whose speed
// drifts during the run still compares like with like.
#include "targets.h"

#include "processes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The highest ratios to the floor that still count as met, for OneCore and for PolarsAndMemory.
const double OneCoreTarget = 1.8;
const double AllCoresTarget = 2.5;
const double MemorySlackBytes = 10e6;
// Must match the title row that WriteQuoteLike writes, as the memory allowance is computed from
// it.
const long long QuoteColumns = 8;

const char *Verdict(bool met) { return met ? "met" : "NOT met"; }

// Only the first pairing decides the result; the two after it print information. The floor is this
// same program started again with --floor, which main answers with ReadAndCountLines.
bool OneCore(const TargetPaths &p)
{
    int cpu = LastCpu();
    Command show{{p.tabledump, "--summary", p.quotes1m}, {}, cpu};
    Command floor{{p.self, "--floor", p.quotes1m}, {}, cpu};
    Pairing one = Alternate(show, floor, 9, 1);
    // `ok` is tested too, so a ratio from failed runs cannot meet the target.
    bool met = one.ok && one.medianRatio <= OneCoreTarget;
    printf("target one core: tabledump --summary of 1,000,000 rows against the huge-page floor, both on cpu %d:\n"
           "       %.2fx (%.1f ms vs %.1f ms), at most %.1fx: %s\n",
           cpu, one.medianRatio, one.medianA * 1e3, one.medianB * 1e3, OneCoreTarget, Verdict(met));
    Command plainFloor{{p.self, "--floor-plain", p.quotes1m}, {}, cpu};
    Pairing floors = Alternate(plainFloor, floor, 5, 1);
    printf("  info: the plain malloc floor is %.2fx the huge-page one (%.1f ms)\n", floors.medianRatio,
           floors.medianA * 1e3);
    // The floor process still reads and counts on one thread here, so this ratio is not comparable
    // with the one in PolarsAndMemory, whose floor is parallel.
    Command allShow{{p.tabledump, "--summary", p.quotes1m}, {}, -1};
    Command allFloor{{p.self, "--floor", p.quotes1m}, {}, -1};
    Pairing all = Alternate(allShow, allFloor, 5, 1);
    printf("  info: on all cores %.2fx (%.1f ms vs %.1f ms)\n", all.medianRatio, all.medianA * 1e3,
           all.medianB * 1e3);
    return met;
}

// Judges three things on the big table: time against the parallel floor, time against Polars, and
// peak memory. A skipped comparison counts as not met, so the result is true only when all three
// were measured and passed.
bool PolarsAndMemory(const TargetPaths &p)
{
    struct stat info;
    // BigTable returns an empty path when it could not write the table, which ends up here. The
    // size found is used again for the memory allowance.
    if (stat(p.quotes13m.c_str(), &info) != 0) {
        printf("target 1 GB: skipped: no 13,000,000-row table\n");
        return false;
    }
    Command show{{p.tabledump, "--summary", p.quotes13m}, {}, -1};
    Command floor{{p.self, "--floor-parallel", p.quotes13m}, {}, -1};
    Pairing floored = Alternate(show, floor, 7, 1);
    bool near = floored.ok && floored.medianRatio <= AllCoresTarget;
    printf("target all cores: tabledump --summary of 13,000,000 rows against the parallel floor (every core reads\n"
           "       and counts its stretch): %.2fx (%.1f ms vs %.1f ms), at most %.1fx: %s\n",
           floored.medianRatio, floored.medianA * 1e3, floored.medianB * 1e3, AllCoresTarget, Verdict(near));
    std::string modules = p.polars + "/node_modules";
    // node is started only when the package folder exists.
    bool polars = std::filesystem::exists(modules + "/nodejs-polars") && RunOnce({{"node", "--version"}, {}, -1}).ok;
    bool met = true;
    Pairing big;
    if (!polars) {
        printf("target 1 GB: skipped: node or nodejs-polars is missing (npm install nodejs-polars@0.25.2 "
               "nodejs-polars-linux-x64-gnu@0.25.2 in %s)\n",
               p.polars.c_str());
        // Without Polars there is no pairing to take the peak from, so tabledump runs three times
        // alone and the largest peak is kept. The memory target is still judged, while `met`
        // becomes false.
        for (int k = 0; k < 3; ++k)
            big.a.push_back(RunOnce(show));
        for (const Run &run : big.a)
            big.peakA = std::max(big.peakA, run.peakBytes);
        big.ok = !big.a.empty() && big.a.back().ok;
        met = false;
    } else {
        Command readCsv{{"node", "-e", "console.log(require(\"nodejs-polars\").readCSV(process.argv[1]).height)",
                         p.quotes13m},
                        {"NODE_PATH=" + modules},
                        -1};
        big = Alternate(show, readCsv, 5, 1);
        // Compares the two median times; the median ratio is only printed.
        met = big.ok && big.medianA < big.medianB;
        printf("target 1 GB: tabledump --summary of 13,000,000 rows (%.2f GB) against Polars' readCSV, all cores:\n"
               "       %.3f s vs %.3f s (%.2fx), less: %s\n",
               info.st_size / 1e9, big.medianA, big.medianB, big.medianRatio, Verdict(met));
    }
    // The title row makes it 13,000,001 rows, hence 104,000,009 for `cells`. At 4 and 8 bytes that
    // allows about 520 MB on top of the file's size. The row count must follow the one BigTable
    // writes.
    const long long rows = 13000001, cells = rows * QuoteColumns + 1;
    double allowed = static_cast<double>(info.st_size) + 4.0 * cells + 8.0 * rows;
    // The slack applies only to this test: the printed difference is measured from `allowed`
    // without it, so up to +10 MB still passes.
    bool fits = big.ok && big.peakA <= allowed + MemorySlackBytes;
    printf("target memory: peak of the 13,000,000-row table %.1f MB, text + 4 B a cell + 8 B a row %.1f MB:\n"
           "       %+.1f MB, at most %+.0f MB: %s\n",
           big.peakA / 1e6, allowed / 1e6, (big.peakA - allowed) / 1e6, MemorySlackBytes / 1e6, Verdict(fits));
    return near && met && fits;
}

} // namespace

// Prints the load average before and after, to show how busy the machine was during the timings.
// main ignores the returned value, so a missed target shows in the text and not in the exit code.
bool RunTargets(const TargetPaths &paths)
{
    printf("\nTargets, whole processes timed in turn (load average %s)\n", LoadAverage().c_str());
    bool met = OneCore(paths);
    // The call stands left of `&&` here and below, so each target runs and prints its line even
    // after an earlier one failed. With `met` first, a miss would skip the rest.
    met = PolarsAndMemory(paths) && met;
    met = SizeTargets(paths) && met;
    met = ScarceTarget(paths) && met;
    met = StartTarget(paths) && met;
    printf("load average after: %s; %s\n", LoadAverage().c_str(), met ? "all targets met" : "some targets NOT met");
    return met;
}

bool RunScarceTargetAlone(const TargetPaths &paths)
{
    printf("\nThe scarce huge pages target alone (load average %s)\n", LoadAverage().c_str());
    bool met = ScarceTarget(paths);
    printf("load average after: %s\n", LoadAverage().c_str());
    return met;
}
