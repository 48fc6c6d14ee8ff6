#pragma once

// Reading UTF-8, as every output and the map-picture lookup need it: one
// strict rule for what a well-formed sequence is.

#include <cstddef>
#include <string_view>

namespace fragtally {

// Length of the well-formed UTF-8 sequence at the start of text, with its
// code point in cp; 0 when the first byte starts none: a stray or missing
// continuation byte, an overlong form, a surrogate or a code point past
// U+10FFFF. Empty text gives 0.
size_t NextCodePoint(std::string_view text, char32_t& cp);

// Whether the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace fragtally
