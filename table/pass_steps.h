// The steps both passes take at each special byte, shared by the byte form
// and the block forms (which use them for the bytes after their last whole
// block), so that all forms agree.
#pragma once

#include "scan.h"

// Bits 0..bit.
static inline uint64_t UpTo(int bit) { return ((1ULL << bit) << 1) - 1; }

static inline LONG CountBits(uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<LONG>((x * 0x0101010101010101ULL) >> 56);
}

// The positions base + bit of the set bits of `bits`, in order, eight stores
// at a time without a branch per cell: up to seven stores past the last land
// where the caller has made room for them (EightsRoom) and writes again later.
static inline void WriteEndsByEights(LONG *out, LONG base, uint64_t bits, LONG n)
{
    for (LONG k = 0; k < n; k += 8) {
        for (int step = 0; step < 8; ++step) {
            out[k + step] = base + static_cast<LONG>(__builtin_ctzll(bits | 1ULL << 63));
            bits &= bits - 1;
        }
    }
}
static inline size_t EightsRoom(LONG n) { return static_cast<size_t>((n + 7) & ~7); }

// text[i, end) byte by byte into `asIs` (and the other quote state into
// `flipped`, when there is one); returns the first NUL's position, or end,
// and leaves `quoted` as it is there.
static inline LONG CountBytes(const unsigned char *text, LONG i, LONG end, bool &quoted, ScanChars chars,
                              StretchCount *asIs, StretchCount *flipped)
{
    for (; i < end; ++i) {
        unsigned char c = text[i];
        if (c == 0)
            return i;
        if (c == chars.quote) {
            quoted = !quoted;
            continue;
        }
        StretchCount *outside = quoted ? flipped : asIs;
        if (outside == nullptr)
            continue;
        if (c == chars.separator)
            outside->Separators(1);
        else if (c == chars.lineEnd)
            outside->RowEnd();
    }
    return end;
}

// The second pass's place in the CellIndex.
struct IndexState {
    LONG *cells;
    size_t next;
    LONG count; // cells of the row in progress
    LONG left;  // row ends still to take
    bool final;
    LONG columns, missing;

    IndexState(const IndexJob &job, LONG *cellIndex, LONG columnCount, LONG missingCell)
        : cells(cellIndex), next(job.next), count(job.count), left(job.rows), final(job.final), columns(columnCount),
          missing(missingCell)
    {
    }
    bool Done() const { return final && left <= 0; }
    // The first pass counted the same cells; the test only keeps a broken
    // text from writing into the next row.
    void CellEnd(LONG i)
    {
        if (count < columns - 1) {
            cells[next++] = i + 1;
            ++count;
        }
    }
    // The row's last cell, its missing ones, and the start of the next row;
    // false once the table's last row is indexed.
    bool RowEnd(LONG i)
    {
        cells[next++] = i + 1;
        for (++count; count < columns; ++count) {
            cells[next - 1] = missing;
            cells[next++] = i + 1;
        }
        count = 0;
        --left;
        return !Done();
    }
};

// text[i, end) byte by byte, cutting as it indexes, until the table's last
// row end; returns where it stopped and leaves `quoted` as it is there.
static inline LONG IndexBytes(unsigned char *text, LONG i, LONG end, bool &quoted, ScanChars chars, IndexState &state)
{
    while (i < end) {
        unsigned char c = text[i++];
        if (c == chars.quote) {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == chars.separator) {
            text[i - 1] = 0;
            state.CellEnd(i - 1);
        } else if (c == chars.lineEnd) {
            text[i - 1] = 0;
            if (!state.RowEnd(i - 1))
                break;
        }
    }
    return i;
}

// The separators outside quotes in text[i, end) cut to NUL, after the
// table's last row end, where they end no indexed cell.
static inline void CutRestBytes(unsigned char *text, LONG i, LONG end, bool quoted, ScanChars chars)
{
    for (; i < end; ++i) {
        if (text[i] == chars.quote)
            quoted = !quoted;
        else if (!quoted && text[i] == chars.separator)
            text[i] = 0;
    }
}
