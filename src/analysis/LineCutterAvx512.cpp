// The line cutter with AVX-512 (BW and VBMI2). This file alone is compiled
// for them; it is called only where the processor has them (see
// LineCutter.cpp), and holds nothing another file could link to by
// accident. A 64-byte block is one read, its masks three compares, and the
// positions of its semicolons one compress instruction.
#include <immintrin.h>

#include "LineCutterBody.h"

// GCC 12 warns that its own _mm512_castsi512_si128 reads an uninitialised
// value (it extracts lane 0 of a vector merged with an undefined one).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace fragtally {

namespace {

struct Avx512Block {
  static BlockMasks Read(const char* p) {
    const __m512i bytes = _mm512_loadu_si512(p);
    return {_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n')), _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(';')),
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' '))};
  }
  static unsigned TrailingZeros(uint64_t mask) { return static_cast<unsigned>(_tzcnt_u64(mask)); }
  static __m512i BytePositions() {
    return _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
                           40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
                           17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  }
  // Writes the positions of the mask's first 16 bits, whatever take is.
  static void WritePositions(uint16_t* out, uint64_t mask, ptrdiff_t at, unsigned /*take*/) {
    const __m512i packed = _mm512_maskz_compress_epi8(mask, BytePositions());
    const __m256i wide = _mm256_cvtepu8_epi16(_mm512_castsi512_si128(packed));
    const __m256i positions = _mm256_add_epi16(wide, _mm256_set1_epi16(static_cast<short>(at)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), positions);
  }
  // Writes the positions of all of the mask's bits: 32 of them, or 64.
  static void WriteAll(uint16_t* out, uint64_t mask, unsigned at) {
    const __m512i packed = _mm512_maskz_compress_epi8(mask, BytePositions());
    const __m512i base = _mm512_set1_epi16(static_cast<short>(at));
    _mm512_storeu_si512(out, _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(packed)), base));
    if (__builtin_popcountll(mask) > 32) {
      _mm512_storeu_si512(out + 32, _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(packed, 1)), base));
    }
  }
};

}  // namespace

size_t CutLinesAvx512(const char* begin, const char* end, CutLine* out, size_t max, const char** next) {
  return CutLinesInWindows<Avx512Block>(begin, end, out, max, next);
}

}  // namespace fragtally
