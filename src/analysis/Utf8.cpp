/*
 * Decodes UTF-8 one sequence at a time. NextCodePoint uses the lead byte to pick a sequence length
 * and a minimum code point, then folds in six bits from each continuation byte. It rejects
 * overlong forms, surrogates and values past U+10FFFF. IsValidUtf8 steps through the text with it,
 * moving over ASCII bytes directly.
 */
#include "Utf8.h"

namespace fragtally {

size_t NextCodePoint(std::string_view text, char32_t& cp) {
  if (text.empty()) return 0;
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t length;
  char32_t code;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, code = b0 & 0x1Fu, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, code = b0 & 0x0Fu, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, code = b0 & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  // For example, C0 80 folds to 0, which is below the two-byte minimum of 0x80, so this overlong
  // NUL gives 0.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  cp = code;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    const size_t length = NextCodePoint(text.substr(i), cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace fragtally
