// The walk over sizes of the table benchmark: the cost of tables from 1 MiB
// to the whole 1 GB (row-aligned prefixes of the 13,000,000-row table, timed
// as whole processes round by round, on one core and on all), where no
// table may cost less than a smaller one.
#include "targets.h"

#include "processes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int WalkRounds = 11;

// Sizes in MiB; pairs close together where the loader could change its way.
// Two sizes come twice: the same table against itself shows how far the
// machine's noise moves a ratio, and a smaller cost counts as a step only
// beyond that (and beyond MinimumNoise).
const double WalkSizes[] = {1, 1.5, 1.9, 2.1, 3, 3, 3.9, 4.1, 6, 8, 12, 16, 24, 32, 48, 64, 64, 128, 256, 512};
const double MinimumNoise = 0.02;

const char *Verdict(bool met) { return met ? "met" : "NOT met"; }

struct WalkTable {
    std::string path;
    double bytes;
};

// The first `bytes` of `from` up to its last line end within them.
bool WritePrefix(const std::string &from, const std::string &to, size_t bytes)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    size_t done = 0, lineEnd = 0;
    while (done < bytes && in) {
        in.read(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), bytes - done)));
        size_t got = static_cast<size_t>(in.gcount());
        for (size_t k = got; k-- > 0;)
            if (chunk[k] == '\n') {
                lineEnd = done + k + 1;
                break;
            }
        out.write(chunk.data(), static_cast<std::streamsize>(got));
        done += got;
    }
    out.close();
    return done == bytes && lineEnd > 0 && !out.fail() && truncate(to.c_str(), static_cast<off_t>(lineEnd)) == 0;
}

// Every table once a round, the order turned each round; then, pair by
// pair, the median ratio of each table's time to the one before it.
bool Walk(const TargetPaths &p, const std::vector<WalkTable> &tables, int cpu)
{
    std::vector<std::vector<double>> seconds(tables.size());
    bool ok = true;
    for (int round = -1; round < WalkRounds; ++round) { // round -1 warms up
        for (size_t n = 0; n < tables.size(); ++n) {
            size_t k = round % 2 == 0 ? n : tables.size() - 1 - n;
            Run run = RunOnce({{p.tabledump, "--summary", tables[k].path}, {}, cpu});
            ok = ok && run.ok;
            if (round >= 0)
                seconds[k].push_back(run.seconds);
        }
    }
    std::vector<double> ratios(tables.size(), 1.0);
    double noise = MinimumNoise;
    for (size_t k = 1; k < tables.size(); ++k) {
        std::vector<double> pairs;
        for (size_t r = 0; r < seconds[k].size(); ++r)
            pairs.push_back(seconds[k][r] / seconds[k - 1][r]);
        ratios[k] = Median(pairs);
        if (tables[k].path == tables[k - 1].path)
            noise = std::max(noise, std::abs(1 - ratios[k]));
    }
    bool rising = ok;
    printf("  %10s %10s %9s %12s\n", "MB", "ms", "ms/MB", "vs smaller");
    for (size_t k = 0; k < tables.size(); ++k) {
        double median = Median(seconds[k]);
        bool same = k > 0 && tables[k].path == tables[k - 1].path, less = k > 0 && !same && ratios[k] < 1 - noise;
        rising = rising && !less;
        char versus[32] = "";
        if (k > 0)
            snprintf(versus, sizeof versus, "%.3fx%s", ratios[k], same ? " same" : less ? " LESS" : "");
        printf("  %10.1f %10.2f %9.3f %12s\n", tables[k].bytes / 1e6, median * 1e3,
               median * 1e3 / (tables[k].bytes / 1e6), versus);
    }
    printf("       the same table against itself: within %.1f%%\n", noise * 100);
    return rising;
}

} // namespace

bool SizeTargets(const TargetPaths &p)
{
    struct stat info;
    if (stat(p.quotes13m.c_str(), &info) != 0) {
        printf("target sizes: skipped: no 13,000,000-row table\n");
        return false;
    }
    std::vector<WalkTable> tables;
    for (double mib : WalkSizes) {
        std::string path = p.folder + "/walk-" + std::to_string(static_cast<long>(mib * 10)) + ".csv";
        if (!tables.empty() && tables.back().path == path) {
            tables.push_back(tables.back()); // timed again, as a table of its own
            continue;
        }
        if (!WritePrefix(p.quotes13m, path, static_cast<size_t>(mib * 1048576))) {
            printf("target sizes: skipped: %s could not be written\n", path.c_str());
            return false;
        }
        struct stat written;
        stat(path.c_str(), &written);
        tables.push_back({path, static_cast<double>(written.st_size)});
    }
    tables.push_back({p.quotes13m, static_cast<double>(info.st_size)});
    printf("target sizes: tabledump --summary of tables from 1 MiB to 1 GB, %d rounds, on cpu %d:\n", WalkRounds,
           LastCpu());
    bool oneCore = Walk(p, tables, LastCpu());
    printf("       no table costs less than a smaller one: %s\n", Verdict(oneCore));
    printf("target sizes on all cores:\n");
    bool allCores = Walk(p, tables, -1);
    printf("       no table costs less than a smaller one: %s\n", Verdict(allCores));
    for (size_t k = 0; k + 1 < tables.size(); ++k)
        remove(tables[k].path.c_str()); // the 13,000,000-row table stays

    return oneCore && allCores;
}
