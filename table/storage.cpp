// Storage for the large buffers of a table (its text and its cell index).
// The page faults of a fresh buffer cost more than scanning it, and a huge
// page takes 512 of them away, so from LARGE_BLOCK bytes up a buffer is
// aligned to huge pages and advised as such, even when that rounds it up:
// a small buffer in small pages would then cost more than a larger one in
// huge pages. When the kernel is short of free huge pages, advice only makes
// each fault wait for memory to be compacted, so only the part of the buffer
// that half the free huge pages cover is advised. Free blocks can be slow
// to fault in even so (a virtual machine's kernel hands them back to its
// host, which must then find and clear memory for every small page of
// them): the loader faults each huge page of the text through
// FaultHugePage, and after two slow ones in a row the load gives huge pages
// up, the rest of it in small pages, which come from memory in use a moment
// ago. Freeing small pages costs more than faulting them, so ReleaseLarge
// hands a large buffer back on several threads. Start at AllocateLarge.
#include "scan.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#define BUDDYINFO_SIZE 4096 // a few lines per memory zone
// Clearing 2 MiB takes a fraction of this anywhere; faulting 2 MiB in small
// pages costs about as much.
#define SLOW_HUGE_PAGE_NANOSECONDS 2000000LL
#define SLOW_IN_A_ROW 2 // one may be a neighbour's burst, two are the kernel's stock
#define RELEASE_PIECE (8UL << 20)
#define RELEASE_THREADS 8 // freeing pages stops scaling about here
#define RELEASE_IN_PIECES (64UL << 20)

long long SlowHugePageNanoseconds = SLOW_HUGE_PAGE_NANOSECONDS;
static std::atomic<bool> HugePagesGivenUp{false};
static std::atomic<int> SlowInARow{0};

size_t FreeHugePageBytes(const char *buddyinfo)
{
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        pageSize = 4096;
    // A block of order k is 2^k pages; a huge page is a block of hugeOrder.
    int hugeOrder = 0;
    while ((static_cast<size_t>(pageSize) << hugeOrder) < HUGE_PAGE_SIZE)
        ++hugeOrder;
    size_t bytes = 0;
    // Each line: "Node 0, zone   Normal   n0 n1 n2 ...", n_k free blocks of order k.
    for (const char *line = buddyinfo; line != nullptr && *line != '\0';) {
        const char *zone = strstr(line, "zone");
        const char *lineEnd = strchr(line, '\n');
        if (zone != nullptr && (lineEnd == nullptr || zone < lineEnd)) {
            const char *at = zone + 4;
            while (*at == ' ' || *at == '\t')
                ++at;
            while (*at != '\0' && *at != ' ' && *at != '\t' && *at != '\n')
                ++at; // the zone's name
            for (int order = 0;; ++order) {
                char *after = nullptr;
                unsigned long long blocks = strtoull(at, &after, 10);
                if (after == at || (lineEnd != nullptr && after > lineEnd))
                    break;
                if (order >= hugeOrder)
                    bytes += static_cast<size_t>(blocks) * (static_cast<size_t>(pageSize) << order);
                at = after;
            }
        }
        line = lineEnd != nullptr ? lineEnd + 1 : nullptr;
    }
    return bytes;
}

// Bytes of huge pages a buffer may ask for now; all of them when the kernel
// does not say.
static size_t HugePagesToAskFor(void)
{
    char text[BUDDYINFO_SIZE];
    int descriptor = open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return SIZE_MAX;
    ssize_t got = read(descriptor, text, sizeof text - 1);
    close(descriptor);
    if (got <= 0)
        return SIZE_MAX;
    text[got] = '\0';
    return FreeHugePageBytes(text) / 2;
}

void *AllocateLarge(size_t bytes)
{
    if (bytes < LARGE_BLOCK)
        return malloc(bytes == 0 ? 1 : bytes);
    size_t rounded = (bytes + HUGE_PAGE_SIZE - 1) / HUGE_PAGE_SIZE * HUGE_PAGE_SIZE;
    void *block = aligned_alloc(HUGE_PAGE_SIZE, rounded);
    if (block == nullptr)
        return nullptr;
    if (HugePagesGivenUp.load(std::memory_order_relaxed)) {
        madvise(block, rounded, MADV_NOHUGEPAGE); // where the kernel gives them unasked
        return block;
    }
    size_t advised = std::min(rounded, HugePagesToAskFor()) / HUGE_PAGE_SIZE * HUGE_PAGE_SIZE;
    if (advised > 0)
        madvise(block, advised, MADV_HUGEPAGE); // only advice: a refusal changes nothing
    return block;
}

void WatchHugePages(void)
{
    SlowInARow = 0;
    HugePagesGivenUp = false;
}

BOOL HugePagesWanted(void) { return !HugePagesGivenUp.load(std::memory_order_relaxed); }

static long long ThreadNanoseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Timed in this thread's own time, not in the time it waited to run: a busy
// machine makes no fault slow. "In a row" counts the faults of every thread.
void FaultHugePage(char *block, size_t bytes, char *at)
{
    long long before = ThreadNanoseconds();
    *static_cast<volatile char *>(at) = 0;
    if (ThreadNanoseconds() - before < SlowHugePageNanoseconds) {
        SlowInARow.store(0, std::memory_order_relaxed);
    } else if (SlowInARow.fetch_add(1, std::memory_order_relaxed) + 1 >= SLOW_IN_A_ROW &&
               !HugePagesGivenUp.exchange(true)) {
        madvise(block, bytes, MADV_NOHUGEPAGE); // pages faulted already stay as they are
    }
}

static void ReleasePiece(size_t k, void *block)
{
    madvise(static_cast<char *>(block) + k * RELEASE_PIECE, RELEASE_PIECE, MADV_DONTNEED);
}

void ReleaseLarge(void *block)
{
    size_t bytes = block != nullptr ? malloc_usable_size(block) : 0;
    // A block this large is a mapping of its own, aligned to a huge page, which free() unmaps.
    if (bytes >= RELEASE_IN_PIECES)
        RunStretches(bytes / RELEASE_PIECE, std::min<size_t>(WorkersFor(bytes), RELEASE_THREADS), ReleasePiece,
                     block);
    free(block);
}
