// The block passes with AVX2 (and the bit instructions that come with it),
// for processors that have it: each block is two 32-byte compares per
// character, quotes are followed by a carry-less multiply, and separators
// are cut by expanding the mask to bytes.
#include "pass_steps.h"

#if defined(__x86_64__)
#include <immintrin.h>

#define BLOCK_TARGET __attribute__((target("avx2,bmi,popcnt,pclmul")))

namespace {

struct BlockMasks {
    uint64_t separator, lineEnd, quote, zero;
};

BLOCK_TARGET inline uint64_t MaskOf(__m256i low, __m256i high, __m256i c)
{
    uint64_t lower = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, c)));
    uint64_t upper = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, c)));
    return lower | upper << 32;
}

BLOCK_TARGET inline BlockMasks LoadBlock(const unsigned char *at, ScanChars chars)
{
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 32));
    return {MaskOf(low, high, _mm256_set1_epi8(static_cast<char>(chars.separator))),
            MaskOf(low, high, _mm256_set1_epi8(static_cast<char>(chars.lineEnd))),
            MaskOf(low, high, _mm256_set1_epi8(static_cast<char>(chars.quote))),
            MaskOf(low, high, _mm256_setzero_si256())};
}

BLOCK_TARGET inline uint64_t QuotedBits(uint64_t x)
{
    __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
    return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
}

BLOCK_TARGET inline LONG Bits(uint64_t x) { return static_cast<LONG>(_mm_popcnt_u64(x)); }

BLOCK_TARGET inline uint64_t Ctz(uint64_t x) { return _tzcnt_u64(x); }

// Byte k all ones where bit k of the 32-bit mask is set.
BLOCK_TARGET inline __m256i Expand(uint32_t mask)
{
    const __m256i spread = _mm256_setr_epi64x(0, 0x0101010101010101LL, 0x0202020202020202LL, 0x0303030303030303LL);
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    __m256i bytes = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(mask)), spread);
    return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
}

BLOCK_TARGET inline void CutBytes(unsigned char *at, uint64_t cut)
{
    for (int k = 0; k < 2; ++k) {
        __m256i *where = reinterpret_cast<__m256i *>(at + 32 * k);
        __m256i mask = Expand(static_cast<uint32_t>(cut >> (32 * k)));
        _mm256_storeu_si256(where, _mm256_andnot_si256(mask, _mm256_loadu_si256(where)));
    }
}

BLOCK_TARGET inline void WriteEnds(LONG *out, LONG base, uint64_t bits, LONG n) { WriteEndsByEights(out, base, bits, n); }
inline size_t EndsRoom(LONG n) { return EightsRoom(n); }

} // namespace

#include "block_passes.h"

const ScanPasses Avx2Passes = {BlockCount, BlockIndex};
#endif
