#pragma once

// Turns log bytes into UTF-8 for output. The log is 8-bit text in some code
// page; each byte is looked up in a table built once through iconv, so
// decoding costs one lookup per byte and never fails.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace fragtally::report {

class Decoder {
 public:
  // A decoder for an 8-bit code page known to iconv. On failure returns
  // nothing and sets error: an unknown name, or an encoding in which a
  // single byte is not a whole character.
  static std::optional<Decoder> Create(const std::string& encoding, std::string& error);

  void AppendTo(std::string& out, std::string_view bytes) const;
  std::string operator()(std::string_view bytes) const;

 private:
  Decoder() = default;
  // UTF-8 of each byte; bytes the code page leaves undefined are U+FFFD.
  std::array<std::string, 256> table_;
  // Whether every ASCII byte decodes to itself, as in every code page
  // built on ASCII; then runs of them are copied whole.
  bool asciiAsIs_ = false;
};

}  // namespace fragtally::report
