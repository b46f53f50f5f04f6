// EntryStore's growth: doubling in the heap up to HeapLimit, then one
// reserved range (as large as the machine's memory, at most the entries a
// LONG can count) whose usable part grows in steps of at least StepBytes;
// and the run of consecutive words, written out when a word breaks it.
#include "entry_store.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {
namespace {

const size_t HugePage = 2u << 20;
const size_t HeapLimit = 2 * HugePage; // bytes of words kept in the heap
const size_t StepBytes = 4 * HugePage; // the smallest step of the reserved range

size_t RoundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

size_t MostEntries()
{
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    size_t memory = pages > 0 && pageSize > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) : 1ul << 32;
    return std::min(memory / sizeof(IPTR), static_cast<size_t>(INT32_MAX));
}

} // namespace

EntryStore::~EntryStore()
{
    if (reserved != 0)
        munmap(words, RoundUp(reserved * sizeof(IPTR), HugePage));
    else
        free(words);
}

bool EntryStore::Grow(size_t needed)
{
    if (needed > capacity && !Reserve(needed))
        return false;
    if (inRun) {
        for (size_t k = 0; k < count; ++k)
            words[k] = runFirst + k;
        inRun = false;
    }
    return true;
}

IPTR *EntryStore::Words()
{
    return Grow(count) ? words : nullptr;
}

bool EntryStore::Reserve(size_t needed)
{
    size_t wanted = std::max({needed, capacity * 2, size_t{64}});
    if (reserved == 0 && wanted * sizeof(IPTR) <= HeapLimit) {
        IPTR *grown = static_cast<IPTR *>(realloc(words, wanted * sizeof(IPTR)));
        if (grown == nullptr)
            return false;
        words = grown;
        capacity = wanted;
        return true;
    }
    if (reserved == 0) {
        // Leave the heap for a range aligned to a huge page; the usable part
        // starts at the size reached so far.
        size_t most = MostEntries();
        if (needed > most)
            return false;
        size_t span = RoundUp(most * sizeof(IPTR), HugePage);
        void *range = mmap(nullptr, span + HugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED)
            return false;
        char *start = reinterpret_cast<char *>(RoundUp(reinterpret_cast<size_t>(range), HugePage));
        if (start != range)
            munmap(range, static_cast<size_t>(start - static_cast<char *>(range)));
        munmap(start + span, HugePage - static_cast<size_t>(start - static_cast<char *>(range)));
        size_t usable = std::min(RoundUp(std::max(wanted * sizeof(IPTR), StepBytes), HugePage), span);
        if (mprotect(start, usable, PROT_READ | PROT_WRITE) != 0) {
            munmap(start, span);
            return false;
        }
        madvise(start, span, MADV_HUGEPAGE); // advice only
        if (count != 0 && !inRun) // a run is written out by Grow
            memcpy(start, words, count * sizeof(IPTR));
        free(words);
        words = reinterpret_cast<IPTR *>(start);
        reserved = span / sizeof(IPTR);
        capacity = usable / sizeof(IPTR);
        return true;
    }
    if (needed > reserved)
        return false;
    size_t usable = std::min(RoundUp(std::max(wanted * sizeof(IPTR), capacity * sizeof(IPTR) + StepBytes), HugePage),
                             reserved * sizeof(IPTR));
    if (mprotect(words, usable, PROT_READ | PROT_WRITE) != 0)
        return false;
    capacity = usable / sizeof(IPTR);
    return true;
}

bool EntryStore::Insert(size_t at, const IPTR *added, size_t n)
{
    if (at == count && inRun) {
        // A run that the words carry on stays a run (one pass the compiler
        // takes a vector at a time).
        IPTR next = count == 0 && n > 0 ? added[0] : runFirst + count, differs = 0;
        for (size_t k = 0; k < n; ++k)
            differs |= added[k] ^ (next + k);
        if (differs == 0) {
            if (count == 0 && n > 0)
                runFirst = added[0];
            count += n;
            return true;
        }
    }
    if (n > SIZE_MAX / sizeof(IPTR) - count || !Grow(count + n))
        return false;
    memmove(words + at + n, words + at, (count - at) * sizeof(IPTR));
    memcpy(words + at, added, n * sizeof(IPTR));
    count += n;
    return true;
}

} // namespace platform
