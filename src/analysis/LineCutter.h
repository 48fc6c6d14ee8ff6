#pragma once

// Cuts a buffer into lines, and finds in each line what the pass looks at
// first: where the time stamp ends and where the first semicolons are. It
// reads 64 bytes at a time with the processor's vector instructions
// (AVX-512 or AVX2 where the processor has them, chosen at run time, else
// SSE2; plain code elsewhere), so the text is read once instead of once per
// search. What the cuts mean is left to the pass: the cutter knows nothing
// of events.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace fragtally {

// Semicolons a cut line records: a kill line uses its first 13 fields.
inline constexpr int kCutSemicolons = 13;
// Offsets are 16-bit; longer lines are left uncut.
inline constexpr size_t kMaxCutLine = 0xFFFF;
// The time stamp's end is looked for in this many first bytes.
inline constexpr size_t kStampBytes = 32;
inline constexpr uint16_t kNotFound = 0xFFFF;

struct CutLine {
  const char* text = nullptr;  // the line, without its line feed
  size_t size = 0;
  // False for a line longer than kMaxCutLine: nothing below was recorded.
  bool cut = false;
  // The offset of the first space at offset 2 or later, if it lies within
  // the first kStampBytes bytes; else kNotFound.
  uint16_t space = kNotFound;
  // The first semicolons (at most kCutSemicolons; more may follow). The
  // cutter writes a few positions past the last one kept: room for them.
  uint8_t semicolons = 0;
  uint16_t semicolon[kCutSemicolons + 16] = {};
};

// Cuts the complete lines of [begin, end) into out, at most max of them.
// Returns how many, and sets next to where the first line not cut starts
// (end, or the start of an unfinished last line).
using CutLinesFunction = size_t (*)(const char* begin, const char* end, CutLine* out, size_t max, const char** next);

size_t CutLines(const char* begin, const char* end, CutLine* out, size_t max, const char** next);

// The cutters of this build that this processor runs, best first, by name
// ("avx2", "sse2", "plain"); CutLines uses the first unless told otherwise.
std::vector<std::pair<const char*, CutLinesFunction>> LineCutters();
// Makes CutLines use the given cutter; for tests that compare them.
void UseLineCutter(CutLinesFunction cutter);

}  // namespace fragtally
