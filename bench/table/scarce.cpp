// The 1 GB table when huge pages are scarce. On a virtual machine the
// kernel may hand the memory of free blocks back to its host a moment after
// they are freed (this machine's does within about 2 s), and faulting such a
// block in again as a huge page then costs many times more, so huge pages
// are ready only where a process just freed some. The target times the
// table right after a peer process that used much memory in small pages and
// ended, and after a quiet pause alone, each against right after a peer that
// used as much in huge pages (which leaves them ready: the table's own speed
// with them), every peer after a quiet pause of its own. For scale: the
// parallel floor in the same situations, what the kernel said of huge pages
// meanwhile (/proc/vmstat, /proc/buddyinfo), and the table with huge pages
// disabled for the process. The peer is this benchmark's --peer mode; it
// takes at most a quarter of the memory available, and runs only here.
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
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const double ScarceRatio = 1.3;
const int ScarceRounds = 7;
const int FloorRounds = 3;
const unsigned QuietSeconds = 3; // longer than a guest kernel waits to hand free blocks to its host
const unsigned long long MostPeerBytes = 4ULL << 30;
const unsigned long long LeastPeerBytes = 1ULL << 30;

const char *Verdict(bool met) { return met ? "met" : "NOT met"; }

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

// `command` timed after a quiet pause and then `before` (not timed), when there is one.
void After(const Command *before, const Command &command, Situation &s)
{
    sleep(QuietSeconds);
    if (before != nullptr)
        s.ok = RunOnce(*before).ok && s.ok;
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

// `command` in the three situations round by round, their order turning
// each round; the ratios are the medians of each round's.
struct Situations {
    Situation ready, afterPeer, quiet;
    double peerRatio = 0, quietRatio = 0; // over ready
};

Situations Measure(const Command &smallPeer, const Command &hugePeer, const Command &command, int rounds)
{
    Situations s;
    std::vector<double> peerRatios, quietRatios;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            switch ((turn + round) % 3) {
            case 0: After(&hugePeer, command, s.ready); break;
            case 1: After(&smallPeer, command, s.afterPeer); break;
            default: After(nullptr, command, s.quiet); break;
            }
        }
        peerRatios.push_back(s.afterPeer.seconds.back() / s.ready.seconds.back());
        quietRatios.push_back(s.quiet.seconds.back() / s.ready.seconds.back());
    }
    s.peerRatio = Median(peerRatios);
    s.quietRatio = Median(quietRatios);
    return s;
}

} // namespace

int RunPeer(unsigned long long bytes, bool hugePages)
{
    void *memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 1;
    madvise(memory, bytes, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    // On every core, so that the peer takes little of the run's time.
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE)), cores = std::max(1u, std::thread::hardware_concurrency());
    size_t share = (bytes / cores + page - 1) / page * page;
    std::vector<std::thread> threads;
    for (size_t k = 0; k < cores; ++k)
        threads.emplace_back([=] {
            for (size_t at = k * share; at < std::min<size_t>(bytes, (k + 1) * share); at += page)
                static_cast<volatile char *>(memory)[at] = 1;
        });
    for (std::thread &thread : threads)
        thread.join();
    return 0;
}

bool ScarceTarget(const TargetPaths &p)
{
    unsigned long long available = AvailableBytes(), bytes = std::min(MostPeerBytes, available / 4);
    if (bytes < LeastPeerBytes) {
        printf("target scarce huge pages: skipped: %.1f GB available, too little for a peer\n", available / 1e9);
        return false;
    }
    Command smallPeer{{p.self, "--peer", std::to_string(bytes), "small"}, {}, -1};
    Command hugePeer{{p.self, "--peer", std::to_string(bytes), "huge"}, {}, -1};
    Command show{{p.tabledump, "--summary", p.quotes13m}, {}, -1};
    Command floor{{p.self, "--floor-parallel", p.quotes13m}, {}, -1};
    Situations table = Measure(smallPeer, hugePeer, show, ScarceRounds);
    Situations floors = Measure(smallPeer, hugePeer, floor, FloorRounds);
    bool ok = table.ready.ok && table.afterPeer.ok && table.quiet.ok;
    bool afterPeer = ok && table.peerRatio <= ScarceRatio, quiet = ok && table.quietRatio <= ScarceRatio;
    printf("target scarce huge pages: tabledump --summary of 13,000,000 rows on all cores right after a peer that\n"
           "       touched %.1f GiB in small pages and ended, against right after one that did so in huge pages:\n"
           "       %.2fx (%.1f ms vs %.1f ms), at most %.1fx: %s\n",
           bytes / 1073741824.0, table.peerRatio, Median(table.afterPeer.seconds) * 1e3,
           Median(table.ready.seconds) * 1e3, ScarceRatio, Verdict(afterPeer));
    printf("target quiet start: the same after a quiet %u s alone, against right after the huge-page peer:\n"
           "       %.2fx (%.1f ms), at most %.1fx: %s\n",
           QuietSeconds, table.quietRatio, Median(table.quiet.seconds) * 1e3, ScarceRatio, Verdict(quiet));
    printf("  info: the parallel floor in the same situations: after the small-page peer %.2fx, after a quiet\n"
           "        pause %.2fx (%.1f ms, %.1f ms vs %.1f ms)\n",
           floors.peerRatio, floors.quietRatio, Median(floors.afterPeer.seconds) * 1e3,
           Median(floors.quiet.seconds) * 1e3, Median(floors.ready.seconds) * 1e3);
    printf("  info: during the table's runs (whole machine): huge pages given / fallen back to small / compaction\n"
           "        stalls, and free memory in blocks of 2 MiB or more before each run:\n");
    for (const Situation *s : {&table.ready, &table.afterPeer, &table.quiet})
        printf("        %-20s %lld / %lld / %lld, %.2f GB\n",
               s == &table.ready ? "after the huge peer" : s == &table.afterPeer ? "after the small peer" : "quiet",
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
    return afterPeer && quiet;
}
