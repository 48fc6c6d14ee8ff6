#pragma once

// CRC-32 as zlib computes it (the gzip polynomial), for checking that a
// game's bytes are still those a first read booked. zlib's own crc32 reads
// a few bytes a cycle, which made the first read of a big log half as dear
// again; where the processor has carry-less multiplication (PCLMULQDQ) the
// bulk is folded 64 bytes at a time instead, several times faster, with
// the same result, and with VPCLMULQDQ 256 bytes at a time in 512-bit
// registers.

#include <cstdint>
#include <string_view>

namespace fragtally {

// The CRC of bytes appended to bytes whose CRC was crc (0 for none).
uint32_t Crc32(uint32_t crc, std::string_view bytes);

// The CRC of two runs of bytes, one after the other, from the CRC of each
// and the length of the second.
uint32_t Crc32Combine(uint32_t first, uint32_t second, int64_t secondBytes);

}  // namespace fragtally
