// Storage for the large buffers of a table (its text and its cell index).
// The page faults of a fresh buffer cost more than scanning it, and a huge
// page takes 512 of them away, so from LARGE_BLOCK bytes up a buffer is
// aligned to huge pages and advised as such, even when that rounds it up:
// a small buffer in small pages would then cost more than a larger one in
// huge pages. When the kernel is short of free huge pages, advice only makes
// each fault wait for memory to be compacted, so only the part of the buffer
// that half the free huge pages cover is advised. Start at AllocateLarge.
#include "scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#define HUGE_PAGE_SIZE (2UL * 1024 * 1024)
#define BUDDYINFO_SIZE 4096 // a few lines per memory zone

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
    size_t advised = std::min(rounded, HugePagesToAskFor()) / HUGE_PAGE_SIZE * HUGE_PAGE_SIZE;
    if (advised > 0)
        madvise(block, advised, MADV_HUGEPAGE); // only advice: a refusal changes nothing
    return block;
}
