// Large texts on all cores: a text of ParallelThreshold bytes or more is cut
// into one stretch per core, and the loader's read, the quote sweep and both
// passes each run over the stretches on worker threads, the calling thread
// taking its share; each step ends when every stretch is done. Smaller texts
// stay on the calling thread. Tests lower the threshold and pick the stretch
// size, so that small texts are cut everywhere.
#include "scan.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <sched.h>
#include <thread>
#include <vector>

#define DEFAULT_PARALLEL_THRESHOLD (4UL << 20)
#define LEAST_STRETCH (1UL << 20) // less is not worth a thread

size_t ParallelThreshold = 0; // 0: DEFAULT_PARALLEL_THRESHOLD
size_t ChosenStretch = 0;

static size_t Cores(void)
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

BOOL ScanInParallel(size_t bytes)
{
    size_t threshold = ParallelThreshold != 0 ? ParallelThreshold : DEFAULT_PARALLEL_THRESHOLD;
    return bytes >= threshold && (ChosenStretch != 0 || Cores() > 1);
}

size_t StretchBytes(size_t bytes)
{
    size_t least = (bytes + MOST_STRETCHES - 1) / MOST_STRETCHES;
    if (ChosenStretch != 0)
        return std::max<size_t>({ChosenStretch, least, 1});
    size_t cores = Cores();
    size_t stretch = std::max<size_t>((bytes + cores - 1) / cores, LEAST_STRETCH);
    return (std::max(stretch, least) + 63) / 64 * 64; // whole blocks, but the last
}

size_t StretchesFor(size_t bytes)
{
    if (!ScanInParallel(bytes))
        return 1;
    size_t stretch = StretchBytes(bytes);
    return (bytes + stretch - 1) / stretch;
}

size_t PieceBytes(size_t bytes)
{
    size_t least = (bytes + MOST_STRETCHES - 1) / MOST_STRETCHES;
    if (ChosenStretch != 0)
        return std::max<size_t>({(ChosenStretch + 1) / 2, least, 1});
    return (std::max<size_t>(least, 512UL << 10) + 63) / 64 * 64; // well inside a core's cache
}

size_t StretchWorkers(size_t count)
{
    // A test's stretches run on a few threads, two even on one core.
    size_t cores = ChosenStretch != 0 ? std::clamp<size_t>(Cores(), 2, 4) : Cores();
    return std::max<size_t>(std::min(count, cores), 1);
}

void RunStretches(size_t count, void (*job)(size_t k, void *data), void *data)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            job(k, data);
    };
    std::vector<std::thread> helpers;
    try {
        size_t workers = StretchWorkers(count);
        helpers.reserve(workers);
        for (size_t t = 1; t < workers; ++t)
            helpers.emplace_back(work);
    } catch (const std::exception &) {
        // No more threads to be had: the ones started and this one share the work.
    }
    work();
    for (std::thread &helper : helpers)
        helper.join();
}
