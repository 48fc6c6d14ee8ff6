#pragma once

// The character set the window decodes log texts (player, game and map
// names) with. A log is bytes; which code page its server wrote them in is
// for the user to say: UTF-8, or any 8-bit code page iconv knows, the same
// names fragtally-report --encoding takes, decoded by the same decoder.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "TextDecoder.h"

class NameEncoding {
 public:
  // The encodings the menu always offers, in its order.
  static const NameEncoding Windows1250;  // Central European, the window's character set by design
  static const NameEncoding Windows1251;
  static const NameEncoding Windows1252;
  static const NameEncoding Windows1253;
  static const NameEncoding Windows1254;
  static const NameEncoding Windows1257;
  static const NameEncoding Utf8;

  // Windows-1250.
  NameEncoding();

  // The encoding a name stands for, letter case and surrounding blanks
  // ignored: "UTF-8" (or "UTF8"), or any 8-bit code page iconv knows
  // ("KOI8-R", "ISO-8859-2", "CP1251"; "WINDOWS1251" too). Nothing for an
  // unknown name or an encoding in which a byte is not a whole character;
  // error then says why, in the words of fragtally-report.
  static std::optional<NameEncoding> FromName(QStringView name, QString* error = nullptr);

  // As on the command line and in the settings: "WINDOWS-1251", "KOI8-R",
  // "UTF-8".
  QString name() const { return QString::fromStdString(name_); }
  // "Cyrillic (Windows-1251)"; the name where no description is known.
  QString menuText() const;
  // One of the encodings the menu always offers.
  bool offeredByMenu() const;
  const fragtally::Decoder& decoder() const { return *decoder_; }

  friend bool operator==(const NameEncoding& a, const NameEncoding& b) { return a.name_ == b.name_; }

 private:
  NameEncoding(std::string name, std::shared_ptr<const fragtally::Decoder> decoder)
      : name_(std::move(name)), decoder_(std::move(decoder)) {}
  static NameEncoding Known(const char* name);

  std::string name_;  // canonical: upper case, the table's spelling where it has one
  // Shared by every value of one encoding; a decoder is a table of 256
  // strings built through iconv, once per encoding.
  std::shared_ptr<const fragtally::Decoder> decoder_;
};

// The encodings the menu always offers, in its order.
std::span<const NameEncoding> NameEncodings();

inline std::optional<NameEncoding> NameEncodingFromName(QStringView name, QString* error = nullptr) {
  return NameEncoding::FromName(name, error);
}

// Well-known 8-bit code pages the menu does not list and this system's
// iconv knows, for the user to pick from.
QStringList OtherCodePages();

// Log bytes as text. A code page gives one character per byte, U+FFFD for
// bytes it leaves undefined; UTF-8 shows each invalid byte as U+FFFD.
QString FromLogBytes(std::string_view bytes, const NameEncoding& encoding = NameEncoding::Windows1250);
