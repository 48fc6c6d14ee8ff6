// The line cutter with AVX2. This file alone is compiled for AVX2; it is
// called only where the processor has it (see LineCutter.cpp), and holds
// nothing another file could link to by accident.
#include <immintrin.h>

#include "LineCutterBody.h"

namespace fragtally {

namespace {

struct Avx2Block {
  static unsigned TrailingZeros(uint64_t mask) { return static_cast<unsigned>(_tzcnt_u64(mask)); }
  static void WritePositions(uint16_t* out, uint64_t mask, ptrdiff_t at, unsigned take) {
    WriteBitPositions<Avx2Block>(out, mask, at, take);
  }
  static void WriteAll(uint16_t* out, uint64_t mask, unsigned at) { WriteAllBitPositions<Avx2Block>(out, mask, at); }
  static BlockMasks Read(const char* p) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    auto mask = [&](char c) {
      const __m256i match = _mm256_set1_epi8(c);
      return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, match))) |
             (uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, match)))} << 32);
    };
    return {mask('\n'), mask(';'), mask(' ')};
  }
};

}  // namespace

size_t CutLinesAvx2(const char* begin, const char* end, CutLine* out, size_t max, const char** next) {
  return CutLinesInWindows<Avx2Block>(begin, end, out, max, next);
}

}  // namespace fragtally
