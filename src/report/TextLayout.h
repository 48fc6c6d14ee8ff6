#pragma once

// Column layout for the plain-text outputs. Texts are UTF-8 from the
// decoder: one column per code point (8-bit code pages hold no wide
// characters).

#include <string>
#include <string_view>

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

}  // namespace fragtally::report
