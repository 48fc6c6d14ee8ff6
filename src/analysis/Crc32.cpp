#include "Crc32.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define FRAGTALLY_HAVE_CLMUL_CRC 1
#endif

namespace fragtally {

namespace {

uint32_t ZlibCrc(uint32_t crc, const char* data, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(data), static_cast<z_size_t>(size)));
}

#ifdef FRAGTALLY_HAVE_CLMUL_CRC

// Folding by carry-less multiplication, after Gopal et al., "Fast CRC
// Computation for Generic Polynomials Using PCLMULQDQ Instruction" (Intel,
// 2009), in the bit-reflected form of the gzip polynomial. Each constant
// pair folds a register a number of bits ahead: (x^(d+32), x^(d-32)) mod P,
// reflected and shifted left by one.

bool HaveWideClmul() {
  static const bool have =
      __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
  return have;
}

#define FRAGTALLY_WIDE_CLMUL __attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse4.1")))

// a folded ahead by k, plus next (a three-way exclusive or).
FRAGTALLY_WIDE_CLMUL inline __m512i Fold(__m512i a, __m512i k, __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x00), _mm512_clmulepi64_epi128(a, k, 0x11), next,
                                   0x96);
}

FRAGTALLY_WIDE_CLMUL inline __m128i Fold(__m128i a, __m128i k, __m128i next) {
  return _mm_ternarylogic_epi64(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11), next, 0x96);
}

FRAGTALLY_WIDE_CLMUL inline __m512i Load(const unsigned char* p) { return _mm512_loadu_si512(p); }

// The bulk in 512-bit registers, four of them, 256 bytes a round: where
// the processor has VPCLMULQDQ this is about four times the 128-bit loop.
// Takes crc (the register) and at least 256 bytes; consumes a multiple of
// 64 and leaves the fold of what it read in 128 bits.
FRAGTALLY_WIDE_CLMUL __m128i WideFold(uint32_t crc, const unsigned char*& buf, size_t& size) {
  const __m512i k2048 = _mm512_set_epi64(0x01322d1430, 0x011542778a, 0x01322d1430, 0x011542778a, 0x01322d1430,
                                         0x011542778a, 0x01322d1430, 0x011542778a);
  const __m512i k512 = _mm512_set_epi64(0x01c6e41596, 0x0154442bd4, 0x01c6e41596, 0x0154442bd4, 0x01c6e41596,
                                        0x0154442bd4, 0x01c6e41596, 0x0154442bd4);
  __m512i x1 = _mm512_xor_si512(Load(buf), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
  __m512i x2 = Load(buf + 64);
  __m512i x3 = Load(buf + 128);
  __m512i x4 = Load(buf + 192);
  buf += 256;
  size -= 256;
  while (size >= 256) {
    x1 = Fold(x1, k2048, Load(buf));
    x2 = Fold(x2, k2048, Load(buf + 64));
    x3 = Fold(x3, k2048, Load(buf + 128));
    x4 = Fold(x4, k2048, Load(buf + 192));
    buf += 256;
    size -= 256;
  }
  x1 = Fold(x1, k512, x2);
  x1 = Fold(x1, k512, x3);
  x1 = Fold(x1, k512, x4);
  while (size >= 64) {
    x1 = Fold(x1, k512, Load(buf));
    buf += 64;
    size -= 64;
  }
  // The four lanes into one, the first in the log first.
  const __m128i k128 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  alignas(64) __m128i lanes[4];
  _mm512_store_si512(lanes, x1);
  __m128i y = lanes[0];
  y = Fold(y, k128, lanes[1]);
  y = Fold(y, k128, lanes[2]);
  return Fold(y, k128, lanes[3]);
}

// size is at least 64 and a multiple of 16; crc is the register, not the
// inverted CRC.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldedCrc(uint32_t crc, const unsigned char* buf, size_t size) {
  alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
  alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};
  const auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };

  __m128i x0;
  __m128i x1;
  __m128i x2;
  if (size >= 256 && HaveWideClmul()) {
    x1 = WideFold(crc, buf, size);
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
  } else {
    x1 = load(buf);
    x2 = load(buf + 16);
    __m128i x3 = load(buf + 32);
    __m128i x4 = load(buf + 48);
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    buf += 64;
    size -= 64;
    // Four lanes of 16 bytes, each folded 64 bytes ahead.
    while (size >= 64) {
      const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
      const __m128i x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
      const __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
      const __m128i x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
      x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
      x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
      x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
      x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
      x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), load(buf));
      x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), load(buf + 16));
      x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), load(buf + 32));
      x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), load(buf + 48));
      buf += 64;
      size -= 64;
    }
    // The four lanes into one.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    for (const __m128i next : {x2, x3, x4}) {
      const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
      x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
      x1 = _mm_xor_si128(_mm_xor_si128(x1, next), x5);
    }
  }
  while (size >= 16) {
    const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, load(buf)), x5);
    buf += 16;
    size -= 16;
  }
  // 128 bits to 64, then Barrett reduction to 32.
  x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, low32);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x00), x2);
  x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
  x2 = _mm_and_si128(x1, low32);
  x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
  x2 = _mm_and_si128(x2, low32);
  x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HaveClmul() {
  static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return have;
}

#endif

}  // namespace

uint32_t Crc32(uint32_t crc, std::string_view bytes) {
  const char* data = bytes.data();
  size_t size = bytes.size();
#ifdef FRAGTALLY_HAVE_CLMUL_CRC
  if (size >= 64 && HaveClmul()) {
    const size_t folded = size & ~size_t{15};
    crc = ~FoldedCrc(~crc, reinterpret_cast<const unsigned char*>(data), folded);
    data += folded;
    size -= folded;
  }
#endif
  return size > 0 ? ZlibCrc(crc, data, size) : crc;
}

uint32_t Crc32Combine(uint32_t first, uint32_t second, int64_t secondBytes) {
  return static_cast<uint32_t>(crc32_combine64(first, second, static_cast<z_off64_t>(secondBytes)));
}

}  // namespace fragtally
