#include "NameEncoding.h"

#include <QStringDecoder>

#include <array>

namespace {

#include "CodePages.inc"

constexpr std::array<NameEncodingInfo, 7> kEncodings = {{
    {NameEncoding::Windows1250, "WINDOWS-1250", "Central European (Windows-1250)"},
    {NameEncoding::Windows1251, "WINDOWS-1251", "Cyrillic (Windows-1251)"},
    {NameEncoding::Windows1252, "WINDOWS-1252", "Western (Windows-1252)"},
    {NameEncoding::Windows1253, "WINDOWS-1253", "Greek (Windows-1253)"},
    {NameEncoding::Windows1254, "WINDOWS-1254", "Turkish (Windows-1254)"},
    {NameEncoding::Windows1257, "WINDOWS-1257", "Baltic (Windows-1257)"},
    {NameEncoding::Utf8, "UTF-8", "UTF-8"},
}};

const std::array<char16_t, 128>* HighHalf(NameEncoding encoding) {
  switch (encoding) {
    case NameEncoding::Windows1250:
      return &kCp1250High;
    case NameEncoding::Windows1251:
      return &kCp1251High;
    case NameEncoding::Windows1252:
      return &kCp1252High;
    case NameEncoding::Windows1253:
      return &kCp1253High;
    case NameEncoding::Windows1254:
      return &kCp1254High;
    case NameEncoding::Windows1257:
      return &kCp1257High;
    case NameEncoding::Utf8:
      return nullptr;
  }
  return &kCp1250High;
}

QString FromUtf8(std::string_view bytes) {
  // Qt's decoder puts one U+FFFD in place of every byte that does not
  // belong to a valid sequence, so nothing invalid is dropped silently.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace

std::span<const NameEncodingInfo> NameEncodings() { return kEncodings; }

const NameEncodingInfo& Info(NameEncoding encoding) {
  for (const NameEncodingInfo& info : kEncodings) {
    if (info.encoding == encoding) return info;
  }
  return kEncodings.front();
}

std::optional<NameEncoding> NameEncodingFromName(QStringView name) {
  QString key = name.toString().toUpper();
  key.remove(QLatin1Char('-'));
  key.remove(QLatin1Char('_'));
  if (key.startsWith(QLatin1String("CP"))) key.replace(0, 2, QStringLiteral("WINDOWS"));
  for (const NameEncodingInfo& info : kEncodings) {
    if (QString::fromLatin1(info.name).remove(QLatin1Char('-')) == key) return info.encoding;
  }
  return std::nullopt;
}

QString FromLogBytes(std::string_view bytes, NameEncoding encoding) {
  const std::array<char16_t, 128>* high = HighHalf(encoding);
  if (!high) return FromUtf8(bytes);
  // A fixed table rather than QStringDecoder: the latter needs ICU for these
  // code pages, and a table lookup per byte is all a single-byte set needs.
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *out++ = QChar(b < 0x80 ? char16_t(b) : (*high)[b - 0x80]);
  }
  return text;
}
