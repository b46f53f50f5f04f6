// The steps both passes take at each special byte, shared by the byte form
// and the block forms (which use them for the bytes after their last whole
// block and wherever a block needs mending), so that all forms agree.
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

// The first pass's running counts over one stretch.
struct CountState {
    LONG count = 0; // separators of the row in progress
    StretchCount c;

    void RowEnd(LONG separators)
    {
        if (c.ends == 0)
            c.head = separators;
        else if (separators + 1 > c.widest)
            c.widest = separators + 1;
        ++c.ends;
        count = 0;
    }
    void Finish(StretchCount *out)
    {
        if (c.ends == 0)
            c.head = count;
        else
            c.tail = count;
        *out = c;
    }
};

// text[i, end) byte by byte; returns the first NUL's position, or end, and
// leaves `quoted` as it is there.
static inline LONG CountBytes(unsigned char *text, LONG i, LONG end, bool &quoted, ScanChars chars, CountState &state)
{
    for (; i < end; ++i) {
        unsigned char c = text[i];
        if (c == 0)
            return i;
        if (c == chars.quote) {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == chars.separator) {
            text[i] = 0;
            ++state.count;
        } else if (c == chars.lineEnd) {
            state.RowEnd(state.count);
        }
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
    bool RowEnd(unsigned char *text, LONG i)
    {
        cells[next++] = i + 1;
        for (++count; count < columns; ++count) {
            cells[next - 1] = missing;
            cells[next++] = i + 1;
        }
        text[i] = 0;
        count = 0;
        --left;
        return !Done();
    }
};

// text[i, end) byte by byte; false once the last row is indexed.
static inline bool IndexBytes(unsigned char *text, LONG i, LONG end, bool quoted, ScanChars chars, IndexState &state)
{
    for (; i < end; ++i) {
        unsigned char c = text[i];
        if (c == chars.quote)
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == 0)
            state.CellEnd(i);
        else if (c == chars.lineEnd && !state.RowEnd(text, i))
            return false;
    }
    return true;
}

static inline void SweepBytes(const unsigned char *text, LONG i, LONG end, unsigned char quote, QuoteSweep &sweep)
{
    for (; i < end; ++i) {
        if (text[i] == 0) {
            sweep.stop = i;
            return;
        }
        if (text[i] == quote)
            sweep.odd = !sweep.odd;
    }
    sweep.stop = end;
}
