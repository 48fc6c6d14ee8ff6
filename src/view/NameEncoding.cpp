#include "NameEncoding.h"

#include <array>
#include <string>
#include <utility>

#include "TextDecoder.h"

namespace {

constexpr std::array<NameEncodingInfo, 7> kEncodings = {{
    {NameEncoding::Windows1250, "WINDOWS-1250", "Central European (Windows-1250)"},
    {NameEncoding::Windows1251, "WINDOWS-1251", "Cyrillic (Windows-1251)"},
    {NameEncoding::Windows1252, "WINDOWS-1252", "Western (Windows-1252)"},
    {NameEncoding::Windows1253, "WINDOWS-1253", "Greek (Windows-1253)"},
    {NameEncoding::Windows1254, "WINDOWS-1254", "Turkish (Windows-1254)"},
    {NameEncoding::Windows1257, "WINDOWS-1257", "Baltic (Windows-1257)"},
    {NameEncoding::Utf8, "UTF-8", "UTF-8"},
}};

// One decoder per encoding, built when first asked for: the one the
// report uses too.
const fragtally::Decoder& DecoderFor(NameEncoding encoding) {
  static const std::array<fragtally::Decoder, kEncodings.size()> decoders = [] {
    auto make = [](const NameEncodingInfo& info) {
      if (info.encoding == NameEncoding::Utf8) return fragtally::Decoder::Utf8();
      std::string error;
      return *fragtally::Decoder::Create(info.name, error);  // every code page of the menu is in glibc
    };
    return [&]<size_t... I>(std::index_sequence<I...>) {
      return std::array<fragtally::Decoder, kEncodings.size()>{make(kEncodings[I])...};
    }
    (std::make_index_sequence<kEncodings.size()>());
  }();
  for (size_t i = 0; i < kEncodings.size(); ++i) {
    if (kEncodings[i].encoding == encoding) return decoders[i];
  }
  return decoders.front();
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
  const std::string utf8 = DecoderFor(encoding)(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
