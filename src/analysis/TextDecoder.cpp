#include "TextDecoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "Utf8.h"

namespace fragtally {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

class IconvHandle {
 public:
  explicit IconvHandle(iconv_t cd) : cd_(cd) {}
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Length of the valid UTF-8 sequence at the start of text, 0 if none.
size_t SequenceLength(std::string_view text) {
  char32_t cp;
  return NextCodePoint(text, cp);
}

// Whether a text has a byte above 0x7F; where so, the first one.
size_t FirstHighByte(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return i;
  }
  return std::string_view::npos;
}

}  // namespace

Decoder Decoder::Utf8() {
  Decoder decoder;
  for (int b = 0; b < 256; ++b) {
    decoder.table_[static_cast<size_t>(b)] = b < 0x80 ? std::string(1, static_cast<char>(b)) : kReplacement;
  }
  decoder.asciiAsIs_ = true;
  decoder.utf8_ = true;
  return decoder;
}

std::optional<Decoder> Decoder::Create(const std::string& encoding, std::string& error) {
  IconvHandle cd(iconv_open("UTF-8", encoding.c_str()));
  if (!cd.valid()) {
    error = "unknown encoding '" + encoding + "'";
    return std::nullopt;
  }

  Decoder decoder;
  for (int b = 0; b < 256; ++b) {
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);  // initial state for every byte
    char in = static_cast<char>(b);
    char* inPtr = &in;
    size_t inLeft = 1;
    char out[32];
    char* outPtr = out;
    size_t outLeft = sizeof out;
    size_t rc = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    if (rc == static_cast<size_t>(-1)) {
      if (errno == EILSEQ) {
        decoder.table_[static_cast<size_t>(b)] = kReplacement;
        continue;
      }
      // EINVAL: the byte starts a longer sequence, so this is no 8-bit code page.
      error = "'" + encoding + "' is not an 8-bit code page";
      return std::nullopt;
    }
    // Some converters hold a character back (to combine it with the next);
    // flushing releases it.
    if (iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1) || outPtr == out) {
      error = "'" + encoding + "' is not an 8-bit code page";
      return std::nullopt;
    }
    decoder.table_[static_cast<size_t>(b)].assign(out, static_cast<size_t>(outPtr - out));
  }
  decoder.asciiAsIs_ = true;
  for (int b = 0; b < 0x80; ++b) {
    if (decoder.table_[static_cast<size_t>(b)] != std::string(1, static_cast<char>(b))) decoder.asciiAsIs_ = false;
  }
  return decoder;
}

void Decoder::AppendTo(std::string& out, std::string_view bytes) const {
  const size_t high = FirstHighByte(bytes);
  if (high != std::string_view::npos && IsValidUtf8(bytes.substr(high))) {
    out.append(bytes);  // later servers write UTF-8
    return;
  }
  if (utf8_) {
    for (size_t i = 0; i < bytes.size();) {
      const size_t length = SequenceLength(bytes.substr(i));
      if (length == 0) {
        out += kReplacement;
        ++i;
      } else {
        out.append(bytes.data() + i, length);
        i += length;
      }
    }
    return;
  }
  if (high == std::string_view::npos && asciiAsIs_) {
    out.append(bytes);
    return;
  }
  if (!asciiAsIs_) {
    for (const char c : bytes) out += table_[static_cast<unsigned char>(c)];
    return;
  }
  // Runs of ASCII, most of a log, are copied as they are.
  size_t plain = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) continue;
    out.append(bytes.data() + plain, i - plain);
    out += table_[c];
    plain = i + 1;
  }
  out.append(bytes.data() + plain, bytes.size() - plain);
}

std::string Decoder::operator()(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  AppendTo(out, bytes);
  return out;
}

}  // namespace fragtally
