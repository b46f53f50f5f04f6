// The two passes and the quote sweep over blocks of 64 bytes, written once
// and included by one file per instruction set. Before including it, that
// file defines BLOCK_TARGET (the function attribute that enables its
// instructions) and, with that attribute: LoadBlock (the four bit masks of a
// block), QuotedBits (prefix xor: the bits that lie after an opening quote),
// Bits (population count), Ctz (lowest set bit; any value for 0) and
// CutBytes (clears the block's bytes of a mask). Bytes after the last whole
// block, and blocks that need mending, take the steps of pass_steps.h.
#pragma once

#include "pass_steps.h"

namespace {

// The cell ends of `bits` as positions base + bit, in order, eight stores at
// a time without a branch per cell: up to seven stores past the last land
// where the caller has made room for them and writes again later.
BLOCK_TARGET inline void WriteEnds(LONG *out, LONG base, uint64_t bits, LONG n)
{
    for (LONG k = 0; k < n; k += 8) {
        for (int step = 0; step < 8; ++step) {
            out[k + step] = base + Ctz(bits);
            bits &= bits - 1;
        }
    }
}

BLOCK_TARGET inline uint64_t CarryOut(uint64_t inside)
{
    return static_cast<uint64_t>(static_cast<int64_t>(inside) >> 63);
}

BLOCK_TARGET LONG BlockCountAndMark(unsigned char *text, LONG begin, LONG end, bool *quoted, ScanChars chars,
                                    StretchCount *count)
{
    CountState state;
    uint64_t carry = *quoted ? ~0ULL : 0; // all ones while quoted
    LONG i = begin;
    for (; end - i >= 64; i += 64) {
        BlockMasks m = LoadBlock(text + i, chars);
        if (m.zero != 0)
            break; // the text ends in this block: the byte steps find where
        uint64_t inside = QuotedBits(m.quote) ^ carry;
        carry = CarryOut(inside);
        uint64_t cut = m.separator & ~inside, ends = m.lineEnd & ~inside;
        if (cut != 0)
            CutBytes(text + i, cut);
        for (; ends != 0; ends &= ends - 1) {
            uint64_t before = UpTo(static_cast<int>(Ctz(ends)));
            state.RowEnd(state.count + Bits(cut & before));
            cut &= ~before;
        }
        state.count += Bits(cut);
    }
    *quoted = carry != 0;
    LONG stop = CountBytes(text, i, end, *quoted, chars, state);
    state.Finish(count);
    return stop;
}

BLOCK_TARGET void BlockIndex(unsigned char *text, const IndexJob *job, LONG *cells, LONG columns, LONG missing,
                             ScanChars chars)
{
    IndexState s(*job, cells, columns, missing);
    if (s.Done())
        return;
    uint64_t carry = job->quoted ? ~0ULL : 0;
    LONG i = job->begin;
    const LONG end = job->end;
    for (; end - i >= 64; i += 64) {
        BlockMasks m = LoadBlock(text + i, chars);
        uint64_t inside = QuotedBits(m.quote) ^ carry;
        carry = CarryOut(inside);
        uint64_t rowEnds = m.lineEnd & ~inside, all = (m.zero & ~inside) | rowEnds;
        if (all == 0)
            continue;
        uint64_t done = 0; // the bits already indexed
        LONG n = Bits(all);
        if (s.next + static_cast<size_t>((n + 7) & ~7) <= job->limit) {
            // Every end in order, as if each row held all its cells; the
            // rows that end here are then checked, and only a short one (or
            // a broken text) needs the slow way for the rest of the block.
            WriteEnds(cells + s.next, i + 1, all, n);
            bool whole = true;
            for (uint64_t r = rowEnds; r != 0; r &= r - 1) {
                int bit = static_cast<int>(Ctz(r));
                uint64_t upTo = UpTo(bit);
                LONG k = Bits(all & upTo & ~done);
                if (s.count + k != columns) {
                    whole = false;
                    break;
                }
                text[i + bit] = 0;
                s.next += static_cast<size_t>(k);
                s.count = 0;
                done = upTo;
                if (--s.left <= 0 && s.final)
                    return;
            }
            LONG k = Bits(all & ~done);
            if (whole && s.count + k < columns) {
                s.next += static_cast<size_t>(k);
                s.count += k;
                continue;
            }
        }
        for (uint64_t rest = all & ~done; rest != 0; rest &= rest - 1) {
            int bit = static_cast<int>(Ctz(rest));
            if ((rowEnds >> bit & 1) == 0)
                s.CellEnd(i + bit);
            else if (!s.RowEnd(text, i + bit))
                return;
        }
    }
    IndexBytes(text, i, end, carry != 0, chars, s);
}

BLOCK_TARGET QuoteSweep BlockSweep(const unsigned char *text, LONG begin, LONG end, unsigned char quote)
{
    ScanChars chars = {quote, quote, quote};
    LONG quotes = 0, i = begin;
    for (; end - i >= 64; i += 64) {
        BlockMasks m = LoadBlock(text + i, chars);
        if (m.zero != 0)
            break;
        quotes += Bits(m.quote);
    }
    QuoteSweep sweep;
    sweep.odd = (quotes & 1) != 0;
    SweepBytes(text, i, end, quote, sweep);
    return sweep;
}

} // namespace
