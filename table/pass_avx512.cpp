// The block passes with AVX-512 (byte and word masks, and the byte compress
// of VBMI2), for processors that have it: each block is one 64-byte load and
// one compare per character straight into a bit mask, separators are cut by
// one masked store, and a block's cell ends are packed by one compress and
// widened sixteen at a time.
#include "pass_steps.h"

#if defined(__x86_64__)
// GCC 12's own AVX-512 intrinsics start their "undefined" vectors as
// `__m512i __Y = __Y;`, which its optimised build (-O3 with fortify, as the
// package is built) then reports as a use before a value, inside those
// headers. GCC is told to drop that warning for the headers alone (clang
// knows no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#define BLOCK_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,popcnt,pclmul")))

namespace {

struct BlockMasks {
    uint64_t separator, lineEnd, quote, zero;
};

BLOCK_TARGET inline BlockMasks LoadBlock(const unsigned char *at, ScanChars chars)
{
    __m512i block = _mm512_loadu_si512(at);
    return {_mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(static_cast<char>(chars.separator))),
            _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(static_cast<char>(chars.lineEnd))),
            _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(static_cast<char>(chars.quote))),
            _mm512_testn_epi8_mask(block, block)};
}

BLOCK_TARGET inline uint64_t QuotedBits(uint64_t x)
{
    __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
    return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
}

BLOCK_TARGET inline LONG Bits(uint64_t x) { return static_cast<LONG>(_mm_popcnt_u64(x)); }

BLOCK_TARGET inline uint64_t Ctz(uint64_t x) { return _tzcnt_u64(x); }

BLOCK_TARGET inline void CutBytes(unsigned char *at, uint64_t cut)
{
    _mm512_mask_storeu_epi8(at, cut, _mm512_setzero_si512());
}

// The bit numbers of `bits` packed into bytes, in order, then widened to
// positions sixteen at a time: up to fifteen stores past the last.
BLOCK_TARGET inline void WriteEnds(LONG *out, LONG base, uint64_t bits, LONG n)
{
    const __m512i numbers = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46,
                                            45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28,
                                            27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,
                                            8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i from = _mm512_set1_epi32(base);
    __m512i packed = _mm512_maskz_compress_epi8(bits, numbers);
    _mm512_storeu_si512(out, _mm512_add_epi32(from, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(packed))));
    if (n > 16)
        _mm512_storeu_si512(out + 16,
                            _mm512_add_epi32(from, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(packed, 1))));
    if (n > 32)
        _mm512_storeu_si512(out + 32,
                            _mm512_add_epi32(from, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(packed, 2))));
    if (n > 48)
        _mm512_storeu_si512(out + 48,
                            _mm512_add_epi32(from, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(packed, 3))));
}
inline size_t EndsRoom(LONG n) { return static_cast<size_t>((n + 15) & ~15); }

} // namespace

#include "block_passes.h"

const ScanPasses Avx512Passes = {BlockCount, BlockIndex};
#endif
