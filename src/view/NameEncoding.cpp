#include "NameEncoding.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct KnownEncoding {
  const char* name;         // as iconv and the settings spell it
  const char* description;  // the menu's text: "Cyrillic (Windows-1251)"
};

// The menu's seven first, in its order; then code pages servers have been
// met with, in the order the user is offered them.
constexpr KnownEncoding kKnown[] = {
    {"WINDOWS-1250", "Central European (Windows-1250)"},
    {"WINDOWS-1251", "Cyrillic (Windows-1251)"},
    {"WINDOWS-1252", "Western (Windows-1252)"},
    {"WINDOWS-1253", "Greek (Windows-1253)"},
    {"WINDOWS-1254", "Turkish (Windows-1254)"},
    {"WINDOWS-1257", "Baltic (Windows-1257)"},
    {"UTF-8", "UTF-8"},
    {"WINDOWS-1255", "Hebrew (Windows-1255)"},
    {"WINDOWS-1256", "Arabic (Windows-1256)"},
    {"WINDOWS-1258", "Vietnamese (Windows-1258)"},
    {"WINDOWS-874", "Thai (Windows-874)"},
    {"ISO-8859-1", "Western (ISO-8859-1)"},
    {"ISO-8859-2", "Central European (ISO-8859-2)"},
    {"ISO-8859-3", "South European (ISO-8859-3)"},
    {"ISO-8859-4", "Baltic (ISO-8859-4)"},
    {"ISO-8859-5", "Cyrillic (ISO-8859-5)"},
    {"ISO-8859-6", "Arabic (ISO-8859-6)"},
    {"ISO-8859-7", "Greek (ISO-8859-7)"},
    {"ISO-8859-8", "Hebrew (ISO-8859-8)"},
    {"ISO-8859-9", "Turkish (ISO-8859-9)"},
    {"ISO-8859-10", "Nordic (ISO-8859-10)"},
    {"ISO-8859-11", "Thai (ISO-8859-11)"},
    {"ISO-8859-13", "Baltic (ISO-8859-13)"},
    {"ISO-8859-14", "Celtic (ISO-8859-14)"},
    {"ISO-8859-15", "Western (ISO-8859-15)"},
    {"ISO-8859-16", "South-Eastern European (ISO-8859-16)"},
    {"KOI8-R", "Cyrillic (KOI8-R)"},
    {"KOI8-U", "Ukrainian (KOI8-U)"},
    {"CP437", "DOS United States (CP437)"},
    {"CP737", "DOS Greek (CP737)"},
    {"CP775", "DOS Baltic (CP775)"},
    {"CP850", "DOS Western (CP850)"},
    {"CP852", "DOS Central European (CP852)"},
    {"CP855", "DOS Cyrillic (CP855)"},
    {"CP857", "DOS Turkish (CP857)"},
    {"CP860", "DOS Portuguese (CP860)"},
    {"CP861", "DOS Icelandic (CP861)"},
    {"CP862", "DOS Hebrew (CP862)"},
    {"CP863", "DOS French Canadian (CP863)"},
    {"CP864", "DOS Arabic (CP864)"},
    {"CP865", "DOS Nordic (CP865)"},
    {"CP866", "DOS Cyrillic (CP866)"},
    {"CP869", "DOS Greek (CP869)"},
    {"MACINTOSH", "Western (MACINTOSH)"},
    {"MAC-CYRILLIC", "Cyrillic (MAC-CYRILLIC)"},
};
constexpr size_t kInMenu = 7;
constexpr const char* kUtf8 = "UTF-8";

// Without case, hyphens and underscores: "iso_8859-2" and "ISO8859-2" are
// one name.
QString Key(QStringView name) {
  QString key = name.toString().toUpper();
  key.remove(QLatin1Char('-'));
  key.remove(QLatin1Char('_'));
  return key;
}

// The one spelling of a name: the table's where it has the name, with
// "CP1251" and "WINDOWS1251" for Windows-1251 as users have always written
// it and "UTF8" for UTF-8; else the name in upper case, as iconv takes it either way.
std::string Canonical(QStringView name) {
  QString key = Key(name);
  if (key.size() == 6 && key.startsWith(QLatin1String("CP125"))) key.replace(0, 2, QStringLiteral("WINDOWS"));
  for (const KnownEncoding& known : kKnown) {
    if (Key(QString::fromLatin1(known.name)) == key) return known.name;
  }
  return name.toString().toUpper().toStdString();
}

// The decoders made so far, by canonical name: every value of an encoding
// shares one.
std::shared_ptr<const fragtally::Decoder> CachedDecoder(const std::string& name, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const fragtally::Decoder>> decoders;
  const std::lock_guard lock(mutex);
  if (const auto found = decoders.find(name); found != decoders.end()) return found->second;
  std::optional<fragtally::Decoder> made =
      name == kUtf8 ? fragtally::Decoder::Utf8() : fragtally::Decoder::Create(name, error);
  if (!made) return nullptr;
  auto decoder = std::make_shared<const fragtally::Decoder>(std::move(*made));
  decoders.emplace(name, decoder);
  return decoder;
}

}  // namespace

NameEncoding NameEncoding::Known(const char* name) {
  std::string error;
  // Every name of the table the menu offers is in glibc's iconv.
  return NameEncoding(name, CachedDecoder(name, error));
}

const NameEncoding NameEncoding::Windows1250 = Known("WINDOWS-1250");
const NameEncoding NameEncoding::Windows1251 = Known("WINDOWS-1251");
const NameEncoding NameEncoding::Windows1252 = Known("WINDOWS-1252");
const NameEncoding NameEncoding::Windows1253 = Known("WINDOWS-1253");
const NameEncoding NameEncoding::Windows1254 = Known("WINDOWS-1254");
const NameEncoding NameEncoding::Windows1257 = Known("WINDOWS-1257");
const NameEncoding NameEncoding::Utf8 = Known(kUtf8);

// Not a copy of Windows1250: a default value may be made before that one is.
NameEncoding::NameEncoding() : NameEncoding(Known("WINDOWS-1250")) {}

std::optional<NameEncoding> NameEncoding::FromName(QStringView name, QString* error) {
  const QStringView trimmed = name.trimmed();
  // A control character (a NUL above all) would end the name iconv sees
  // early: "KOI8-R\0junk" is no name.
  const bool plain = !trimmed.isEmpty() && std::none_of(trimmed.begin(), trimmed.end(), [](QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
  });
  std::string why;
  if (plain) {
    const std::string canonical = Canonical(trimmed);
    if (auto decoder = CachedDecoder(canonical, why)) return NameEncoding(canonical, std::move(decoder));
    // In the words of the report, which names the encoding as given.
    fragtally::Decoder::Create(name.toString().toStdString(), why);
  }
  if (error) *error = why.empty() ? QStringLiteral("unknown encoding '%1'").arg(name) : QString::fromStdString(why);
  return std::nullopt;
}

QString NameEncoding::menuText() const {
  for (const KnownEncoding& known : kKnown) {
    if (name_ == known.name) return QString::fromUtf8(known.description);
  }
  return name();
}

bool NameEncoding::offeredByMenu() const {
  for (size_t i = 0; i < kInMenu; ++i) {
    if (name_ == kKnown[i].name) return true;
  }
  return false;
}

std::span<const NameEncoding> NameEncodings() {
  static const std::array<NameEncoding, kInMenu> encodings = {
      NameEncoding::Windows1250, NameEncoding::Windows1251, NameEncoding::Windows1252, NameEncoding::Windows1253,
      NameEncoding::Windows1254, NameEncoding::Windows1257, NameEncoding::Utf8};
  return encodings;
}

QStringList OtherCodePages() {
  static const QStringList pages = [] {
    QStringList known;
    for (size_t i = kInMenu; i < std::size(kKnown); ++i) {
      // Tried, not kept: the user picks one of them at most.
      std::string error;
      if (fragtally::Decoder::Create(kKnown[i].name, error)) known.append(QString::fromLatin1(kKnown[i].name));
    }
    return known;
  }();
  return pages;
}

QString FromLogBytes(std::string_view bytes, const NameEncoding& encoding) {
  const std::string utf8 = encoding.decoder()(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
