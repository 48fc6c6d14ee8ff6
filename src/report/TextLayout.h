#pragma once

// Column layout for the plain-text outputs. Texts are UTF-8 from the
// decoder: one column per code point (8-bit code pages hold no wide
// characters).

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace fragtally::report {

inline size_t DisplayWidth(std::string_view utf8) {
  size_t width = 0;
  for (const char c : utf8) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

// Control characters would break the columns (a CR sends the cursor back),
// so they are shown as C escapes; everything else stays as it is. The CR
// that every name of a CR LF log ends with is the line end, not part of the
// name, and is left out.
inline std::string Printable(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (!utf8.empty() && utf8.back() == '\r') utf8.remove_suffix(1);
  std::string out;
  out.reserve(utf8.size());
  for (const char byte : utf8) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  return out;
}

inline void PadRight(std::string& out, std::string_view text, size_t width) {
  out += text;
  for (size_t w = DisplayWidth(text); w < width; ++w) out += ' ';
}

inline void PadLeft(std::string& out, std::string_view text, size_t width) {
  for (size_t w = DisplayWidth(text); w < width; ++w) out += ' ';
  out += text;
}

enum class Align { kLeft, kRight };

// A table of text columns, each as wide as its widest cell, two blanks
// apart. Left-aligned cells are padded on the right except in the last
// column, which needs no blanks after it. Every row is kept until the
// table is written, since a later row can widen a column; the cells are
// packed into one buffer, so a table of a hundred thousand short rows
// takes a few megabytes, not one allocation per cell.
template <size_t N>
class PaddedTable {
 public:
  using Row = std::array<std::string, N>;

  // minWidths: the columns are at least that wide, however narrow their cells.
  explicit PaddedTable(const std::array<Align, N>& align, const std::array<size_t, N>& minWidths = {})
      : align_(align), widths_(minWidths) {}

  void Reserve(size_t rows) { ends_.reserve(rows * N); }

  void Add(const Row& row) {
    for (size_t c = 0; c < N; ++c) {
      widths_[c] = std::max(widths_[c], DisplayWidth(row[c]));
      cells_ += row[c];
      ends_.push_back(cells_.size());
    }
  }

  size_t Rows() const { return ends_.size() / N; }

  void AppendTo(std::string& out) const {
    for (size_t r = 0; r < Rows(); ++r) AppendLine(out, r);
  }

  // Line by line, so that a long table is not held twice.
  void WriteTo(std::ostream& out) const {
    std::string line;
    for (size_t r = 0; r < Rows(); ++r) {
      line.clear();
      AppendLine(line, r);
      out << line;
    }
  }

 private:
  std::string_view Cell(size_t r, size_t c) const {
    const size_t i = r * N + c;
    const size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(cells_).substr(begin, ends_[i] - begin);
  }

  void AppendLine(std::string& out, size_t r) const {
    for (size_t c = 0; c < N; ++c) {
      if (c > 0) out += "  ";
      if (align_[c] == Align::kRight) {
        PadLeft(out, Cell(r, c), widths_[c]);
      } else if (c + 1 < N) {
        PadRight(out, Cell(r, c), widths_[c]);
      } else {
        out += Cell(r, c);
      }
    }
    out += '\n';
  }

  std::array<Align, N> align_;
  std::array<size_t, N> widths_;
  std::string cells_;
  std::vector<size_t> ends_;  // where each cell ends in cells_, row by row
};

// A table's header row from its column titles.
template <size_t N>
std::array<std::string, N> HeaderRow(const std::array<const char*, N>& titles) {
  std::array<std::string, N> row;
  for (size_t c = 0; c < N; ++c) row[c] = titles[c];
  return row;
}

}  // namespace fragtally::report
