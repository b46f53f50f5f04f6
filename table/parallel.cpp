// How a text is cut for the cores: the threads worth giving it grow with its
// size, one for every THREAD_SHARE bytes up to the cores this process may
// run on, so that each thread more costs less than the share it takes over
// and a larger text never takes less time than a smaller one. The loader
// reads one stretch per thread, piece by piece; the second pass takes the
// pieces on the same threads. Tests choose the threshold and the stretch
// size, so that small texts are cut everywhere, and may have the jobs taken
// last first, so that a job writing past its own share is caught by the one
// after it, which then wrote first.
#include "scan.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <sched.h>
#include <thread>
#include <vector>

#define THREAD_SHARE (1UL << 20)
#define PIECE_BYTES (512UL << 10) // well inside a core's cache

size_t ParallelThreshold = 0; // with ChosenStretch: texts this large or larger are cut
size_t ChosenStretch = 0;
BOOL StretchesLastFirst = FALSE;

static size_t Cores(void)
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

static size_t RoundToBlocks(size_t bytes) { return (bytes + 63) / 64 * 64; }

size_t WorkersFor(size_t bytes)
{
    // A test's stretches run on a few threads, two even on one core.
    if (ChosenStretch != 0)
        return std::clamp<size_t>(Cores(), 2, 4);
    return std::clamp<size_t>(bytes / THREAD_SHARE, 1, std::min<size_t>(Cores(), MOST_STRETCHES));
}

// Whether a text of `bytes` is read in several stretches.
static bool Cut(size_t bytes)
{
    if (ChosenStretch != 0)
        return bytes > 0 && bytes >= ParallelThreshold;
    return WorkersFor(bytes) > 1;
}

size_t StretchBytes(size_t bytes)
{
    if (!Cut(bytes))
        return std::max<size_t>(bytes, 1);
    size_t least = (bytes + MOST_STRETCHES - 1) / MOST_STRETCHES;
    if (ChosenStretch != 0)
        return std::max<size_t>({ChosenStretch, least, 1});
    size_t stretches = WorkersFor(bytes);
    return RoundToBlocks(std::max((bytes + stretches - 1) / stretches, least)); // whole blocks, but the last
}

size_t StretchesFor(size_t bytes)
{
    if (!Cut(bytes))
        return 1;
    size_t stretch = StretchBytes(bytes);
    return (bytes + stretch - 1) / stretch;
}

size_t PieceBytes(size_t bytes)
{
    size_t least = (bytes + MOST_STRETCHES - 1) / MOST_STRETCHES;
    if (ChosenStretch != 0)
        return std::max<size_t>({(ChosenStretch + 1) / 2, least, 1});
    return std::min(RoundToBlocks(std::max<size_t>(least, PIECE_BYTES)), StretchBytes(bytes));
}

size_t PiecesFor(size_t bytes)
{
    if (bytes == 0)
        return 0;
    size_t stretch = StretchBytes(bytes), piece = PieceBytes(bytes);
    size_t stretches = StretchesFor(bytes), perStretch = (stretch + piece - 1) / piece;
    size_t last = bytes - (stretches - 1) * stretch;
    return (stretches - 1) * perStretch + (last + piece - 1) / piece;
}

void RunStretches(size_t count, size_t workers, void (*job)(size_t k, void *data), void *data)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            job(StretchesLastFirst ? count - 1 - k : k, data);
    };
    std::vector<std::thread> helpers;
    try {
        workers = std::max<size_t>(std::min(workers, count), 1);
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
