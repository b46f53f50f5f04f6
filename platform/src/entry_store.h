// The words of one list, in order. A list whose words so far are one run of
// consecutive numbers (a table's rows, added from the top) is held as its
// first word and its count alone, and takes no storage; the first word that
// breaks the run writes the run out. Small lists live in the heap; once a
// list passes a few MiB it moves into one address range reserved for the most
// entries a list may hold, made usable in large steps and advised for huge
// pages, so it grows in place: no copy, no second buffer, and one page fault
// per 2 MiB instead of one per 4 KiB. Clear keeps the storage.
#pragma once

#include <exec/types.h>

#include <cstddef>

namespace platform {

class EntryStore {
public:
    EntryStore() = default;
    ~EntryStore();
    EntryStore(const EntryStore &) = delete;
    EntryStore &operator=(const EntryStore &) = delete;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    IPTR operator[](size_t at) const { return inRun ? runFirst + at : words[at]; }
    // The words as one array, to reorder in place (a run is written out
    // first); null when there is no memory for that.
    IPTR *Words();

    // false when there is no memory for one more word.
    bool PushBack(IPTR word)
    {
        if (inRun && (count == 0 || word == runFirst + count)) {
            if (count++ == 0)
                runFirst = word;
            return true;
        }
        if ((inRun || count == capacity) && !Grow(count + 1))
            return false;
        words[count++] = word;
        return true;
    }
    // `n` words at position `at`, in their order; false (and nothing
    // inserted) when there is no memory for them.
    bool Insert(size_t at, const IPTR *added, size_t n);
    void Clear()
    {
        count = 0;
        inRun = true;
    }

private:
    bool Grow(size_t needed); // room for `needed` words, the run written out
    bool Reserve(size_t needed);

    IPTR *words = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    size_t reserved = 0; // entries the reserved range holds; 0 while in the heap
    bool inRun = true;   // the words are runFirst, runFirst + 1, ...: `words` holds none of them
    IPTR runFirst = 0;
};

} // namespace platform
