// The core's CRC-32 must be zlib's to the bit, for every length and
// alignment the folding code treats apart (under 64 bytes, a tail of less
// than 16, the 512-bit rounds of 256 bytes and what is left after them),
// and combined across pieces as the first read combines chunks.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "Crc32.h"
#include "GameTables.h"
#include "ParallelAnalyzer.h"
#include "TestLogs.h"

namespace fragtally {
namespace {

uint32_t ZlibCrc(uint32_t crc, std::string_view bytes) {
  return static_cast<uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string RandomBytes(size_t size) {
  std::mt19937 random(20);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(Crc32, IsZlibsForEveryLengthAndAlignment) {
  const std::string bytes = RandomBytes(size_t{1} << 20);
  const std::string_view all = bytes;
  for (size_t offset = 0; offset < 17; ++offset) {
    for (size_t size = 0; size < 800; ++size) {
      for (const uint32_t before : {0u, 0xDEADBEEFu}) {
        ASSERT_EQ(Crc32(before, all.substr(offset, size)), ZlibCrc(before, all.substr(offset, size)))
            << "offset " << offset << ", " << size << " bytes";
      }
    }
  }
  EXPECT_EQ(Crc32(0, all), ZlibCrc(0, all));
  EXPECT_EQ(Crc32(0, all.substr(3, all.size() - 10)), ZlibCrc(0, all.substr(3, all.size() - 10)));
  for (const size_t cut : {size_t{0}, size_t{1}, size_t{63}, size_t{4096}, all.size()}) {
    EXPECT_EQ(
        Crc32Combine(Crc32(0, all.substr(0, cut)), Crc32(0, all.substr(cut)), static_cast<int64_t>(all.size() - cut)),
        ZlibCrc(0, all))
        << "cut at " << cut;
  }
}

// Each game's CRC covers its bytes from its opening line to the next one's,
// whichever chunks they fell in.
TEST(Crc32, GamesKeepTheCrcOfTheirBytesAtEveryChunkSize) {
  test::LogBuilder builder;
  builder.Line("  0:00 before any game");
  for (int g = 0; g < 12; ++g) builder.Game({.map = "m", .players = 2 + g % 5, .kills = 3 * g});
  const std::string log = builder.str() + "  9:99 an unfinished last line";
  for (const size_t chunk : {size_t{1}, size_t{50}, size_t{333}, size_t{1} << 20}) {
    GameTables t;
    AnalyzeLogParallel(t, log, {.tallyKills = false}, {.threads = 2, .chunkBytes = chunk, .gameBytes = true});
    ASSERT_EQ(t.GameCount, 12);
    for (int64_t g = 1; g <= t.GameCount; ++g) {
      const auto start = static_cast<size_t>(t.game(g).StartOffset);
      const size_t end = g < t.GameCount ? static_cast<size_t>(t.game(g + 1).StartOffset) : log.size();
      EXPECT_EQ(t.game(g).ByteCount, static_cast<int64_t>(end - start)) << "game " << g << ", chunks of " << chunk;
      EXPECT_EQ(t.game(g).BytesCrc, ZlibCrc(0, std::string_view(log).substr(start, end - start)))
          << "game " << g << ", chunks of " << chunk;
    }
  }
}

}  // namespace
}  // namespace fragtally
