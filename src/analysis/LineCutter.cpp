/*
 * Chooses and runs the line cutter, which is one loop (CutLinesInWindows) built once per block
 * reader: SSE2 and plain readers here, AVX2 and AVX-512 ones in their own files. LineCutters asks
 * the processor which of them it can run and lists those best first. CutLines calls the cutter set
 * by UseLineCutter, else the head of that list.
 */
#include "LineCutter.h"

#include <atomic>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(FRAGTALLY_HAVE_VECTOR_CUTTERS)
// Only x86-64 builds with FRAGTALLY_HAVE_VECTOR_CUTTERS get the SSE2, AVX2 and AVX-512 cutters;
// every other build has the plain one alone.
#define FRAGTALLY_X86 1
#include <emmintrin.h>
#endif

#include "LineCutterBody.h"

namespace fragtally {

#if FRAGTALLY_X86
size_t CutLinesAvx512(const char* begin, const char* end, CutLine* out, size_t max, const char** next);
size_t CutLinesAvx2(const char* begin, const char* end, CutLine* out, size_t max, const char** next);
#endif

namespace {

#if FRAGTALLY_X86
// Every x86-64 processor has SSE2: four 16-byte reads make a block.
struct Sse2Block {
  static unsigned TrailingZeros(uint64_t mask) { return mask != 0 ? static_cast<unsigned>(__builtin_ctzll(mask)) : 64; }
  static void WritePositions(uint16_t* out, uint64_t mask, ptrdiff_t at, unsigned take) {
    WriteBitPositions<Sse2Block>(out, mask, at, take);
  }
  static void WriteAll(uint16_t* out, uint64_t mask, unsigned at) { WriteAllBitPositions<Sse2Block>(out, mask, at); }
  static BlockMasks Read(const char* p) {
    __m128i bytes[4];
    // The loop calls Read only where at least 64 bytes remain, so these four unaligned loads stay
    // inside the buffer.
    for (int i = 0; i < 4; ++i) bytes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    auto mask = [&](char c) {
      const __m128i match = _mm_set1_epi8(c);
      uint64_t m = 0;
      for (int i = 0; i < 4; ++i) {
        // Part i's 16 compare bits go to bits 16i to 16i+15, so bit k of the mask stands for byte
        // k of the block.
        m |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[i], match)))} << (16 * i);
      }
      return m;
    };
    return {mask('\n'), mask(';'), mask(' ')};
  }
};

size_t CutLinesSse2(const char* begin, const char* end, CutLine* out, size_t max, const char** next) {
  return CutLinesInWindows<Sse2Block>(begin, end, out, max, next);
}
#endif

// Without vector instructions: eight bytes at a time in a plain word
// (where words are little-endian), else one byte at a time.
struct PlainBlock {
  static unsigned TrailingZeros(uint64_t mask) { return mask != 0 ? static_cast<unsigned>(__builtin_ctzll(mask)) : 64; }
  static void WritePositions(uint16_t* out, uint64_t mask, ptrdiff_t at, unsigned take) {
    WriteBitPositions<PlainBlock>(out, mask, at, take);
  }
  static void WriteAll(uint16_t* out, uint64_t mask, unsigned at) { WriteAllBitPositions<PlainBlock>(out, mask, at); }
  static BlockMasks Read(const char* p) {
    BlockMasks m{0, 0, 0};
    if constexpr (std::endian::native == std::endian::little) {
      for (unsigned i = 0; i < 8; ++i) {
        uint64_t word;
        std::memcpy(&word, p + 8 * i, 8);
        // On a little-endian machine byte j of memory is byte j of the word, so shifting by 8i
        // puts byte 8i+j at bit 8i+j.
        m.lineFeeds |= Matches(word, '\n') << (8 * i);
        m.semicolons |= Matches(word, ';') << (8 * i);
        m.spaces |= Matches(word, ' ') << (8 * i);
      }
    } else {
      for (unsigned i = 0; i < 64; ++i) {
        m.lineFeeds |= uint64_t{p[i] == '\n'} << i;
        m.semicolons |= uint64_t{p[i] == ';'} << i;
        m.spaces |= uint64_t{p[i] == ' '} << i;
      }
    }
    return m;
  }
  // Bit i set where byte i of the word is c.
  static uint64_t Matches(uint64_t word, char c) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));  // zero bytes where c is
    // For each byte, (x & 0x7F) + 0x7F is at most 0xFE and so never carries into the next byte.
    // Its high bit is set when the low seven bits are nonzero, and or-ing x adds the byte's own
    // high bit. Only a zero byte is left with its high bit set after the complement.
    const uint64_t zero = ~(((x & kLow7) + kLow7) | x) & ~kLow7;        // their high bits, exactly
    // Each byte is now 0 or 1, and the multiply moves byte j's flag to bit 56+j. For example, c at
    // bytes 0 and 2 gives 0b101.
    return ((zero >> 7) * 0x0102040810204080ULL) >> 56;                 // gathered into one byte
  }
};

size_t CutLinesPlain(const char* begin, const char* end, CutLine* out, size_t max, const char** next) {
  return CutLinesInWindows<PlainBlock>(begin, end, out, max, next);
}

// Null means no cutter was chosen, so CutLines uses the best. Relaxed order is enough, since only
// the pointer itself is shared.
std::atomic<CutLinesFunction> chosen{nullptr};

}  // namespace

std::vector<std::pair<const char*, CutLinesFunction>> LineCutters() {
  std::vector<std::pair<const char*, CutLinesFunction>> cutters;
#if FRAGTALLY_X86
  __builtin_cpu_init();
  // Both the AVX2 and AVX-512 readers count trailing zeros with _tzcnt_u64, which is a BMI
  // instruction.
  const bool bmi = __builtin_cpu_supports("bmi");
  if (bmi && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2")) {
    cutters.emplace_back("avx512", CutLinesAvx512);
  }
  if (bmi && __builtin_cpu_supports("avx2")) cutters.emplace_back("avx2", CutLinesAvx2);
  cutters.emplace_back("sse2", CutLinesSse2);
#endif
  // The plain cutter is always listed last, so the list is never empty and front() always exists.
  cutters.emplace_back("plain", CutLinesPlain);
  return cutters;
}

void UseLineCutter(CutLinesFunction cutter) { chosen.store(cutter, std::memory_order_relaxed); }

size_t CutLines(const char* begin, const char* end, CutLine* out, size_t max, const char** next) {
  // The processor is asked once, whichever thread comes first.
  static const CutLinesFunction best = LineCutters().front().second;
  const CutLinesFunction cut = chosen.load(std::memory_order_relaxed);
  return (cut != nullptr ? cut : best)(begin, end, out, max, next);
}

}  // namespace fragtally
