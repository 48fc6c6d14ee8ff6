#pragma once

// The line cutter's loop, written once for any block reader. Each file that
// includes it builds its own copy (anonymous namespace) with the vector
// instructions that file is compiled for; so the AVX2 copy, built in a file
// of its own, never stands in for code that must run on any processor.
//
// Block::Read(p) looks at the 64 bytes from p and returns the masks of line
// feeds, semicolons and spaces in them (bit i for byte i). The loop reads
// each block once and hands its bits to the lines that lie in it.
// Block::WritePositions writes the positions of a mask's bits (see
// RecordSemicolons), Block::WriteAll those of all of them (see
// CutLinesInWindows, the usual way; CutLinesWith cuts what it leaves).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "LineCutter.h"

namespace fragtally {
namespace {

struct BlockMasks {
  uint64_t lineFeeds;
  uint64_t semicolons;
  uint64_t spaces;
};

inline constexpr ptrdiff_t kBlock = 64;

inline void StartLine(CutLine& line, const char* text) {
  line.text = text;
  line.semicolons = 0;
  line.space = kNotFound;
}

inline void EndLine(CutLine& line, const char* lineFeed) {
  line.size = static_cast<size_t>(lineFeed - line.text);
  line.cut = line.size <= kMaxCutLine;  // longer lines' offsets overflowed
}

// Positions of a mask's bits, for block readers without a faster way:
// writes the first `take` of them (and up to three more) from out on, each
// plus at. Four at a time, without a test per bit.
template <typename Block>
inline void WriteBitPositions(uint16_t* out, uint64_t mask, ptrdiff_t at, unsigned take) {
  for (unsigned i = 0; i < take; i += 4) {
    for (unsigned k = 0; k < 4; ++k) {
      // No bits left gives 64; the position is past the ones kept.
      out[i + k] = static_cast<uint16_t>(at + Block::TrailingZeros(mask));
      mask &= mask - 1;
    }
  }
}

// Records the positions of the mask's bits, up to kCutSemicolons in all;
// at is the line offset of bit 0. Block::WritePositions may write up to 16
// positions whatever it is asked for; the array has room for them.
template <typename Block>
inline void RecordSemicolons(CutLine& line, uint64_t mask, ptrdiff_t at) {
  const unsigned n = line.semicolons;
  if (mask == 0 || n >= kCutSemicolons) return;
  const unsigned room = kCutSemicolons - n;
  const auto count = static_cast<unsigned>(__builtin_popcountll(mask));
  const unsigned take = count < room ? count : room;
  Block::WritePositions(line.semicolon + n, mask, at, take);
  line.semicolons = static_cast<uint8_t>(n + take);
}

// The stamp's space: the first space from line offset 2 up to kStampBytes.
inline void RecordSpace(CutLine& line, uint64_t spaces, ptrdiff_t at) {
  constexpr auto kStampEnd = static_cast<ptrdiff_t>(kStampBytes);
  if (line.space != kNotFound || spaces == 0 || at >= kStampEnd) return;
  const ptrdiff_t from = at < 2 ? 2 - at : 0;  // in block bits
  const ptrdiff_t to = kStampEnd - at < kBlock ? kStampEnd - at : kBlock;
  if (from >= to) return;
  const uint64_t window = (to == kBlock ? ~uint64_t{0} : (uint64_t{1} << to) - 1) & ~((uint64_t{1} << from) - 1);
  const uint64_t candidates = spaces & window;
  if (candidates != 0) line.space = static_cast<uint16_t>(at + __builtin_ctzll(candidates));
}

template <typename Block>
size_t CutLinesWith(const char* begin, const char* end, CutLine* out, size_t max, const char** next) {
  *next = begin;
  if (max == 0 || begin >= end) return 0;
  size_t n = 0;
  CutLine* line = out;
  StartLine(*line, begin);
  const char* q = begin;
  for (; end - q >= kBlock; q += kBlock) {
    BlockMasks m = Block::Read(q);
    while (true) {
      const ptrdiff_t at = q - line->text;  // line offset of the block's bit 0
      const uint64_t firstLineFeed = m.lineFeeds & (0 - m.lineFeeds);
      const uint64_t before = firstLineFeed != 0 ? firstLineFeed - 1 : ~uint64_t{0};
      RecordSemicolons<Block>(*line, m.semicolons & before, at);
      RecordSpace(*line, m.spaces & before, at);
      if (firstLineFeed == 0) break;
      EndLine(*line, q + __builtin_ctzll(firstLineFeed));
      const char* start = q + __builtin_ctzll(firstLineFeed) + 1;
      if (++n == max) {
        *next = start;
        return n;
      }
      line = out + n;
      StartLine(*line, start);
      const uint64_t rest = ~(before | firstLineFeed);
      m.lineFeeds &= rest;
      m.semicolons &= rest;
      m.spaces &= rest;
    }
  }
  // The last bytes, fewer than a block, one at a time.
  for (; q < end; ++q) {
    const ptrdiff_t at = q - line->text;
    if (*q == '\n') {
      EndLine(*line, q);
      if (++n == max) {
        *next = q + 1;
        return n;
      }
      line = out + n;
      StartLine(*line, q + 1);
    } else if (*q == ';') {
      RecordSemicolons<Block>(*line, 1, at);
    } else if (*q == ' ') {
      RecordSpace(*line, 1, at);
    }
  }
  *next = line->text;  // an unfinished line, or end
  return n;
}

// The positions of all of a mask's bits, each plus at, from out on, for
// block readers without a faster way; writes up to three more.
template <typename Block>
inline void WriteAllBitPositions(uint16_t* out, uint64_t mask, unsigned at) {
  for (; mask != 0; out += 4) {
    for (unsigned k = 0; k < 4; ++k) {
      out[k] = static_cast<uint16_t>(at + Block::TrailingZeros(mask));
      mask &= mask - 1;
    }
  }
}

// The usual way: lines are cut in windows of up to kWindowBlocks blocks
// from a line's start. Each block is read once, its semicolons written out
// all at once and its spaces kept as bits; a line takes its share of them
// when its line feed comes. So the work of a block does not grow with the
// lines in it. A line that does not end in a window (one longer than it),
// and the last bytes, fewer than a block, are cut line by line as above.
inline constexpr ptrdiff_t kWindowBlocks = 64;

template <typename Block>
size_t CutLinesInWindows(const char* begin, const char* end, CutLine* out, size_t max, const char** next) {
  static_assert(kWindowBlocks * kBlock + 64 <= kMaxCutLine, "window positions fit a line's offsets");
  *next = begin;
  size_t n = 0;
  // Positions within the window; room for a last block's 64 and the 16 a
  // line copies.
  uint16_t semicolons[kWindowBlocks * kBlock + kBlock + 16];
  uint64_t spaces[kWindowBlocks + 1];
  const char* w = begin;  // the window starts at a line's start
  while (n < max) {
    unsigned lineStart = 0;  // in the window
    unsigned lineSemicolons = 0;
    unsigned found = 0;  // semicolons written so far
    const char* q = w;
    for (ptrdiff_t b = 0; b < kWindowBlocks && end - q >= kBlock; ++b, q += kBlock) {
      // A mapped log comes straight from memory, page by page, where the
      // processor's own look-ahead stops: ask for what comes a little later.
      __builtin_prefetch(q + 1024);
      const BlockMasks m = Block::Read(q);
      const auto at = static_cast<unsigned>(q - w);
      spaces[b] = m.spaces;
      spaces[b + 1] = 0;
      Block::WriteAll(semicolons + found, m.semicolons, at);
      for (uint64_t lineFeeds = m.lineFeeds; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
        const uint64_t lowest = lineFeeds & (0 - lineFeeds);
        const unsigned lineFeed = at + static_cast<unsigned>(__builtin_ctzll(lineFeeds));
        const unsigned lineEnd = found + static_cast<unsigned>(__builtin_popcountll(m.semicolons & (lowest - 1)));
        CutLine& line = out[n];
        line.text = w + lineStart;
        line.size = lineFeed - lineStart;
        line.cut = true;
        const unsigned count = lineEnd - lineSemicolons;
        line.semicolons = static_cast<uint8_t>(count < kCutSemicolons ? count : kCutSemicolons);
        // Sixteen positions at once, made the line's own.
        using Positions = uint16_t __attribute__((vector_size(32)));
        Positions positions;
        std::memcpy(&positions, semicolons + lineSemicolons, sizeof positions);
        positions -= static_cast<uint16_t>(lineStart);
        std::memcpy(line.semicolon, &positions, sizeof positions);
        // The stamp's space: the first of the line's bits from offset 2,
        // below kStampBytes.
        const unsigned from = lineStart + 2;
        line.space = kNotFound;
        if (lineFeed > from) {
          const unsigned word = from / 64;
          const unsigned shift = from % 64;
          uint64_t bits = spaces[word] >> shift;
          if (shift != 0) bits |= spaces[word + 1] << (64 - shift);
          const unsigned room = lineFeed - from;
          bits &= (uint64_t{1} << (room < kStampBytes - 2 ? room : kStampBytes - 2)) - 1;
          if (bits != 0) line.space = static_cast<uint16_t>(2 + __builtin_ctzll(bits));
        }
        lineStart = lineFeed + 1;
        lineSemicolons = lineEnd;
        if (++n == max) {
          *next = w + lineStart;
          return n;
        }
      }
      found += static_cast<unsigned>(__builtin_popcountll(m.semicolons));
    }
    if (lineStart == 0) {
      // No line ended in the window: a line longer than it (cut alone, and
      // cutting goes on after it), or the last bytes (cut to the end).
      const bool longLine = q - w == kWindowBlocks * kBlock;
      const char* after = w;
      const size_t cut = CutLinesWith<Block>(w, end, out + n, longLine ? 1 : max - n, &after);
      n += cut;
      *next = after;
      if (cut == 0 || after >= end || !longLine) return n;
      w = after;
      continue;
    }
    w += lineStart;
    *next = w;
  }
  return n;
}

}  // namespace
}  // namespace fragtally
