// The block passes with SSE2, which every x86-64 processor has: each block
// is four 16-byte compares per character, quotes are followed by a shifted
// prefix xor, and separators are cut through a table of byte masks.
#include "pass_steps.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include <array>
#include <cstring>

#define BLOCK_TARGET

namespace {

struct BlockMasks {
    uint64_t separator, lineEnd, quote, zero;
};

inline uint64_t MaskOf(__m128i v, __m128i c)
{
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)));
}

inline BlockMasks LoadBlock(const unsigned char *at, ScanChars chars)
{
    const __m128i separator = _mm_set1_epi8(static_cast<char>(chars.separator));
    const __m128i lineEnd = _mm_set1_epi8(static_cast<char>(chars.lineEnd));
    const __m128i quote = _mm_set1_epi8(static_cast<char>(chars.quote));
    const __m128i zero = _mm_setzero_si128();
    BlockMasks m = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16 * k));
        m.separator |= MaskOf(v, separator) << (16 * k);
        m.lineEnd |= MaskOf(v, lineEnd) << (16 * k);
        m.quote |= MaskOf(v, quote) << (16 * k);
        m.zero |= MaskOf(v, zero) << (16 * k);
    }
    return m;
}

inline uint64_t QuotedBits(uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

inline LONG Bits(uint64_t x) { return CountBits(x); }

inline uint64_t Ctz(uint64_t x) { return static_cast<uint64_t>(__builtin_ctzll(x | 1ULL << 63)); }

// Byte k of entry b is 0xFF where bit k of b is set.
constexpr std::array<uint64_t, 256> ByteMasks = [] {
    std::array<uint64_t, 256> masks{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned k = 0; k < 8; ++k)
            if (b >> k & 1)
                masks[b] |= 0xFFULL << (8 * k);
    return masks;
}();

inline void CutBytes(unsigned char *at, uint64_t cut)
{
    for (int k = 0; k < 4; ++k, cut >>= 16) {
        __m128i *where = reinterpret_cast<__m128i *>(at + 16 * k);
        __m128i mask = _mm_set_epi64x(static_cast<long long>(ByteMasks[cut >> 8 & 0xFF]),
                                      static_cast<long long>(ByteMasks[cut & 0xFF]));
        _mm_storeu_si128(where, _mm_andnot_si128(mask, _mm_loadu_si128(where)));
    }
}

inline void WriteEnds(LONG *out, LONG base, uint64_t bits, LONG n) { WriteEndsByEights(out, base, bits, n); }
inline size_t EndsRoom(LONG n) { return EightsRoom(n); }

} // namespace

#include "block_passes.h"

const ScanPasses Sse2Passes = {BlockCount, BlockIndex};
#endif
