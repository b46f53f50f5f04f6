// The 1 GB table when huge pages are scarce, as a user meets it: right after
// a peer process that used much memory in small pages and ended, against the
// same table right after itself, whose freed huge pages it then finds ready
// (its own speed with them, as the other targets time it). For scale: the
// same after a quiet pause, the parallel floor in the same situations, what
// the kernel said of huge pages meanwhile (/proc/vmstat, /proc/buddyinfo),
// and the table with huge pages disabled for the process. The peer is this
// benchmark's --peer mode; it never takes more than a quarter of the memory
// available, and never runs outside these targets.
#include "targets.h"

#include "processes.h"

#include <table/scan.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const double ScarceRatio = 1.3;
const int ScarcePairs = 5;
const int QuietRuns = 3;
const unsigned QuietSeconds = 3; // longer than a guest kernel waits to hand free blocks to its host
const unsigned long long MostPeerBytes = 4ULL << 30;
const unsigned long long LeastPeerBytes = 1ULL << 30;

const char *Verdict(bool met) { return met ? "met" : "NOT met"; }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What the kernel did with huge pages, machine-wide: faults it gave one
// for, faults that fell back to small pages, and stalls to compact memory.
struct HugeCounters {
    long long given = 0, fellBack = 0, stalls = 0;
};

HugeCounters ReadCounters()
{
    std::map<std::string, long long> values;
    std::ifstream in("/proc/vmstat");
    std::string name;
    long long value;
    while (in >> name >> value)
        values[name] = value;
    return {values["thp_fault_alloc"], values["thp_fault_fallback"], values["compact_stall"]};
}

double FreeHugeBytes()
{
    char text[4096] = "";
    FILE *file = fopen("/proc/buddyinfo", "r");
    if (file == nullptr)
        return 0;
    size_t got = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[got] = '\0';
    return static_cast<double>(FreeHugePageBytes(text));
}

unsigned long long AvailableBytes()
{
    std::ifstream in("/proc/meminfo");
    std::string name;
    unsigned long long kib = 0;
    while (in >> name >> kib)
        if (name == "MemAvailable:")
            return kib * 1024;
        else
            in.ignore(1 << 10, '\n');
    return 0;
}

// The timed runs of one command in one situation, and what the kernel
// reported during them.
struct Situation {
    std::vector<double> seconds, freeBefore;
    HugeCounters counters;
    bool ok = true;
};

// `command` timed right after `before` (not timed), or after a quiet pause
// when there is none.
void After(const Command *before, const Command &command, Situation &s)
{
    if (before != nullptr)
        s.ok = RunOnce(*before).ok && s.ok;
    else
        sleep(QuietSeconds);
    s.freeBefore.push_back(FreeHugeBytes());
    HugeCounters was = ReadCounters();
    Run run = RunOnce(command);
    HugeCounters now = ReadCounters();
    s.ok = run.ok && s.ok;
    s.seconds.push_back(run.seconds);
    s.counters.given += now.given - was.given;
    s.counters.fellBack += now.fellBack - was.fellBack;
    s.counters.stalls += now.stalls - was.stalls;
}

// `command` after the peer and after itself, pair by pair, which comes
// first alternating; then after quiet pauses.
struct Situations {
    Situation afterPeer, afterItself, quiet;
    double ratio = 0; // after the peer over after itself, the median of the pairs
};

Situations Measure(const Command &peer, const Command &command)
{
    Situations s;
    std::vector<double> ratios;
    for (int k = 0; k < ScarcePairs; ++k) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + k) % 2 == 0)
                After(&peer, command, s.afterPeer);
            else
                After(&command, command, s.afterItself);
        }
        ratios.push_back(s.afterPeer.seconds.back() / s.afterItself.seconds.back());
    }
    for (int k = 0; k < QuietRuns; ++k)
        After(nullptr, command, s.quiet);
    s.ratio = Median(ratios);
    return s;
}

} // namespace

int RunPeer(unsigned long long bytes)
{
    void *memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 1;
    madvise(memory, bytes, MADV_NOHUGEPAGE);
    long page = sysconf(_SC_PAGESIZE);
    for (unsigned long long at = 0; at < bytes; at += static_cast<unsigned long long>(page))
        static_cast<volatile char *>(memory)[at] = 1;
    return 0;
}

bool ScarceTarget(const TargetPaths &p)
{
    unsigned long long available = AvailableBytes(), bytes = std::min(MostPeerBytes, available / 4);
    if (bytes < LeastPeerBytes) {
        printf("target scarce huge pages: skipped: %.1f GB available, too little for a peer\n", available / 1e9);
        return false;
    }
    Command peer{{p.self, "--peer", std::to_string(bytes)}, {}, -1};
    Command show{{p.tabledump, "--summary", p.quotes13m}, {}, -1};
    Command floor{{p.self, "--floor-parallel", p.quotes13m}, {}, -1};
    Situations table = Measure(peer, show), floors = Measure(peer, floor);
    bool met = table.afterPeer.ok && table.afterItself.ok && table.ratio <= ScarceRatio;
    printf("target scarce huge pages: tabledump --summary of 13,000,000 rows on all cores right after a peer that\n"
           "       touched %.1f GiB in small pages and ended, against right after itself: %.2fx (%.1f ms vs %.1f ms),\n"
           "       at most %.1fx: %s\n",
           bytes / 1073741824.0, table.ratio, Median(table.afterPeer.seconds) * 1e3, Median(table.afterItself.seconds) * 1e3,
           ScarceRatio, Verdict(met));
    printf("  info: after a quiet %u s %.2fx (%.1f ms); the parallel floor after the peer %.2fx (%.1f ms vs %.1f ms),\n"
           "        after a quiet %u s %.2fx\n",
           QuietSeconds, Median(table.quiet.seconds) / Median(table.afterItself.seconds),
           Median(table.quiet.seconds) * 1e3, floors.ratio, Median(floors.afterPeer.seconds) * 1e3,
           Median(floors.afterItself.seconds) * 1e3, QuietSeconds,
           Median(floors.quiet.seconds) / Median(floors.afterItself.seconds));
    printf("  info: during the table's runs (whole machine): huge pages given / fallen back to small / compaction\n"
           "        stalls, and free memory in blocks of 2 MiB or more before each run:\n");
    for (const Situation *s : {&table.afterPeer, &table.afterItself, &table.quiet})
        printf("        %-15s %lld / %lld / %lld, %.2f GB\n",
               s == &table.afterPeer ? "after the peer" : s == &table.afterItself ? "after itself" : "quiet",
               s->counters.given, s->counters.fellBack, s->counters.stalls, Median(s->freeBefore) / 1e9);

    // Huge pages disabled for the process: every page small, the floor too.
    Command without{{p.self, "--without-huge-pages", p.tabledump, "--summary", p.quotes13m}, {}, -1};
    Pairing disabled = Alternate(without, show, 5, 1);
    Command floorWithout{{p.self, "--without-huge-pages", p.self, "--floor-parallel", p.quotes13m}, {}, -1};
    Pairing floorDisabled = Alternate(floorWithout, floor, 5, 1);
    printf("  info: huge pages disabled for the process (not the case above): the table %.2fx (%.1f ms vs %.1f ms),\n"
           "        the parallel floor itself %.2fx (%.1f ms vs %.1f ms)\n",
           disabled.medianRatio, disabled.medianA * 1e3, disabled.medianB * 1e3, floorDisabled.medianRatio,
           floorDisabled.medianA * 1e3, floorDisabled.medianB * 1e3);
    Command withOne{{p.tabledump, "--summary", p.quotes1m}, {}, LastCpu()};
    Command withoutOne{{p.self, "--without-huge-pages", p.tabledump, "--summary", p.quotes1m}, {}, LastCpu()};
    Pairing one = Alternate(withoutOne, withOne, 5, 1);
    printf("  info: 1,000,000 rows on cpu %d with huge pages disabled %.2fx (%.1f ms vs %.1f ms)\n", LastCpu(),
           one.medianRatio, one.medianA * 1e3, one.medianB * 1e3);
    return met;
}
