#pragma once

// The character sets the window decodes log texts (player, game and map
// names) with. A log is bytes; which code page its server wrote them in is
// for the user to say.

#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <string_view>

enum class NameEncoding {
  Windows1250,  // Central European, the window's character set by design
  Windows1251,
  Windows1252,
  Windows1253,
  Windows1254,
  Windows1257,
  Utf8,
};

struct NameEncodingInfo {
  NameEncoding encoding;
  const char* name;      // as on the command line and in the settings: "WINDOWS-1251"
  const char* menuText;  // "Cyrillic (Windows-1251)"
};

// Every encoding, in the order the menu lists them.
std::span<const NameEncodingInfo> NameEncodings();
const NameEncodingInfo& Info(NameEncoding encoding);

// The encoding a name stands for, letter case ignored: the names above,
// "CP1251" and "WINDOWS1251" for the code pages, "UTF8" for UTF-8.
std::optional<NameEncoding> NameEncodingFromName(QStringView name);

// Log bytes as text. A code page gives one character per byte, U+FFFD for
// bytes it leaves undefined; UTF-8 shows each invalid byte as U+FFFD.
QString FromLogBytes(std::string_view bytes, NameEncoding encoding = NameEncoding::Windows1250);
