#pragma once

// How one line of a server log is cut: where it ends, its time stamp and
// event word, fields counted from the right, the keys of the game-opening
// line, and the one rule by which numbers are read out of text.
// The log is bytes, one character per byte; nothing here decodes it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace fragtally {

// The number at the start of a text. Space, tab and line feed are skipped
// wherever they stand; then an optional sign, digits, and an optional "."
// with more digits. Anything else ends the number; no number reads as 0.
double LeadingNumber(std::string_view text);

// Field N of a line counted from the right (1 = after the last ";").
// With exactly N - 1 semicolons it is the leftmost field; with fewer the
// line has no such field and the result is empty.
std::optional<std::string_view> GetParam(int N, std::string_view R);

// The head of a line: its trimmed time stamp and its event word.
struct LineHead {
  std::string_view timeStamp;
  std::string_view eventWord;
};
LineHead CutLineHead(std::string_view line);

// The value of a key of the game-opening line ("gamename", "g_gametype",
// "mapname"): one separator character after the first occurrence of the
// key, up to the next "\" (or the end of the line, one trailing CR
// dropped). A key missing from the line reads as the empty text.
std::string_view ReadKey(std::string_view line, std::string_view key);

}  // namespace fragtally
