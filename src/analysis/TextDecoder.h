#pragma once

// Turns log bytes into UTF-8 for output, for the report and the window
// alike. A text that is valid UTF-8 and holds a byte above 0x7F is taken
// as UTF-8, as later servers write names; any other text is in the code
// page the user chose, each byte looked up in a table built once through
// iconv (part of the C library), so decoding costs a lookup per byte and
// never fails.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace fragtally {

class Decoder {
 public:
  // A decoder for an 8-bit code page known to iconv. On failure returns
  // nothing and sets error: an unknown name, or an encoding in which a
  // single byte is not a whole character.
  static std::optional<Decoder> Create(const std::string& encoding, std::string& error);
  // A decoder for logs the user says are UTF-8 throughout: every byte
  // outside a valid sequence is U+FFFD.
  static Decoder Utf8();

  void AppendTo(std::string& out, std::string_view bytes) const;
  std::string operator()(std::string_view bytes) const;

 private:
  Decoder() = default;
  // UTF-8 of each byte; bytes the code page leaves undefined are U+FFFD.
  std::array<std::string, 256> table_;
  // Whether every ASCII byte decodes to itself, as in every code page
  // built on ASCII; then runs of them are copied whole.
  bool asciiAsIs_ = false;
  // The chosen encoding is UTF-8: valid sequences stay, every other byte
  // is U+FFFD.
  bool utf8_ = false;
};

}  // namespace fragtally
