// The two passes over blocks of 64 bytes, written once
// and included by one file per instruction set. Before including it, that
// file defines BLOCK_TARGET (the function attribute that enables its
// instructions) and, with that attribute: LoadBlock (the four bit masks of a
// block), QuotedBits (prefix xor: the bits that lie after an opening quote),
// Bits (population count), Ctz (lowest set bit; any value for 0), CutBytes
// (clears the block's bytes of a mask), and WriteEnds with EndsRoom (the
// positions of a mask's bits stored in order, and the elements that may take
// for n of them). Bytes after the last whole block take the steps of
// pass_steps.h.
#pragma once

#include "pass_steps.h"

#include <algorithm>

namespace {

BLOCK_TARGET inline uint64_t CarryOut(uint64_t inside)
{
    return static_cast<uint64_t>(static_cast<int64_t>(inside) >> 63);
}

// A piece's counts, kept in registers while its blocks go by.
struct Tally {
    LONG ends, head, widest, run; // run: separators of the row in progress

    explicit Tally(const StretchCount &c) : ends(c.ends), head(c.head), widest(c.widest), run(c.ends ? c.tail : c.head) {}
    void Into(StretchCount *c) const
    {
        c->ends = ends;
        c->widest = widest;
        c->head = ends ? head : run;
        c->tail = ends ? run : 0;
    }
};

// One block's separators and row ends (outside quotes), in order.
BLOCK_TARGET inline void CountBlock(Tally &t, uint64_t cut, uint64_t ends)
{
    for (; ends != 0; ends &= ends - 1) {
        uint64_t before = ends ^ (ends - 1); // the bits up to the row end
        LONG separators = t.run + Bits(cut & before);
        if (t.ends++ == 0)
            t.head = separators;
        else
            t.widest = std::max(t.widest, separators + 1);
        t.run = 0;
        cut &= ~before;
    }
    t.run += Bits(cut);
}

template <bool Both>
BLOCK_TARGET LONG CountBlocks(const unsigned char *text, LONG begin, LONG end, bool *quoted, ScanChars chars,
                              StretchCount *asIs, StretchCount *flipped)
{
    uint64_t carry = *quoted ? ~0ULL : 0; // all ones while quoted
    Tally a(*asIs), b(Both ? *flipped : *asIs);
    LONG i = begin;
    for (; end - i >= 64; i += 64) {
        BlockMasks m = LoadBlock(text + i, chars);
        if (m.zero != 0)
            break; // the text ends in this block: the byte steps find where
        uint64_t inside = QuotedBits(m.quote) ^ carry;
        carry = CarryOut(inside);
        CountBlock(a, m.separator & ~inside, m.lineEnd & ~inside);
        if (Both)
            CountBlock(b, m.separator & inside, m.lineEnd & inside);
    }
    a.Into(asIs);
    if (Both)
        b.Into(flipped);
    *quoted = carry != 0;
    return CountBytes(text, i, end, *quoted, chars, asIs, Both ? flipped : nullptr);
}

BLOCK_TARGET LONG BlockCount(const unsigned char *text, LONG begin, LONG end, bool *quoted, ScanChars chars,
                             StretchCount *asIs, StretchCount *flipped)
{
    return flipped != nullptr ? CountBlocks<true>(text, begin, end, quoted, chars, asIs, flipped)
                              : CountBlocks<false>(text, begin, end, quoted, chars, asIs, nullptr);
}

// The cell ends of one block whose separators and row ends are `all`; false
// once the table's last row is indexed.
BLOCK_TARGET inline bool IndexBlock(IndexState &s, const IndexJob *job, LONG i, uint64_t all, uint64_t rowEnds)
{
    uint64_t done = 0; // the bits already indexed
    LONG n = Bits(all);
    if (s.next + EndsRoom(n) <= job->limit) {
        // Every end in order, as if each row held all its cells; the rows
        // that end here are then checked, and only a short one (or a broken
        // text) needs the slow way for the rest of the block.
        WriteEnds(s.cells + s.next, i + 1, all, n);
        bool whole = true;
        for (uint64_t r = rowEnds; r != 0; r &= r - 1) {
            uint64_t upTo = UpTo(static_cast<int>(Ctz(r)));
            LONG k = Bits(all & upTo & ~done);
            if (s.count + k != s.columns) {
                whole = false;
                break;
            }
            s.next += static_cast<size_t>(k);
            s.count = 0;
            done = upTo;
            if (--s.left <= 0 && s.final)
                return false;
        }
        LONG k = Bits(all & ~done);
        if (whole && s.count + k < s.columns) {
            s.next += static_cast<size_t>(k);
            s.count += k;
            return true;
        }
    }
    for (uint64_t rest = all & ~done; rest != 0; rest &= rest - 1) {
        int bit = static_cast<int>(Ctz(rest));
        if ((rowEnds >> bit & 1) == 0)
            s.CellEnd(i + bit);
        else if (!s.RowEnd(i + bit))
            return false;
    }
    return true;
}

BLOCK_TARGET void BlockIndex(unsigned char *text, const IndexJob *job, LONG *cells, LONG columns, LONG missing,
                             ScanChars chars)
{
    IndexState s(*job, cells, columns, missing);
    uint64_t carry = job->quoted ? ~0ULL : 0;
    LONG i = job->begin;
    const LONG end = job->end;
    bool indexing = !s.Done();
    while (indexing && end - i >= 64) {
        BlockMasks m = LoadBlock(text + i, chars);
        uint64_t inside = QuotedBits(m.quote) ^ carry;
        carry = CarryOut(inside);
        uint64_t rowEnds = m.lineEnd & ~inside, all = (m.separator & ~inside) | rowEnds;
        if (all != 0) {
            CutBytes(text + i, all);
            indexing = IndexBlock(s, job, i, all, rowEnds);
        }
        i += 64;
    }
    if (indexing) {
        bool quoted = carry != 0;
        i = IndexBytes(text, i, end, quoted, chars, s);
        carry = quoted ? ~0ULL : 0;
    }
    // After the last row end only separators are left to cut.
    for (; end - i >= 64; i += 64) {
        BlockMasks m = LoadBlock(text + i, chars);
        uint64_t inside = QuotedBits(m.quote) ^ carry;
        carry = CarryOut(inside);
        uint64_t cut = m.separator & ~inside;
        if (cut != 0)
            CutBytes(text + i, cut);
    }
    CutRestBytes(text, i, end, carry != 0, chars);
}

} // namespace
