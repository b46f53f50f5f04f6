// The words of one list, in order. Small lists live in the heap; once a list
// passes a few MiB it moves into one address range reserved for the most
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
    IPTR *begin() { return words; }
    IPTR *end() { return words + count; }
    IPTR &operator[](size_t at) { return words[at]; }

    // false when there is no memory for one more word.
    bool PushBack(IPTR word)
    {
        if (count == capacity && !Grow(count + 1))
            return false;
        words[count++] = word;
        return true;
    }
    bool Insert(size_t at, IPTR word);
    void Clear() { count = 0; }

private:
    bool Grow(size_t needed);

    IPTR *words = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    size_t reserved = 0; // entries the reserved range holds; 0 while in the heap
};

} // namespace platform
