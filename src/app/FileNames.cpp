#include "FileNames.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[i], or 0.
int Utf8Length(const QByteArray& bytes, qsizetype i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(bytes[i]);
  int length = 0;
  char32_t min = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 2, cp = c & 0x1Fu, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, cp = c & 0x0Fu, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, cp = c & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // Overlong forms and surrogates are not valid UTF-8 either.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

QString FileNameFromBytes(const QByteArray& bytes) {
  QString name;
  name.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size();) {
    char32_t cp = 0;
    const int length = Utf8Length(bytes, i, cp);
    if (length == 0) {
      name.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i]))));
      ++i;
      continue;
    }
    name.append(QString::fromUcs4(&cp, 1));
    i += length;
  }
  return name;
}

QByteArray FileNameToBytes(const QString& name) {
  QByteArray bytes;
  bytes.reserve(name.size());
  qsizetype run = 0;  // start of the text not yet converted
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t u = name[i].unicode();
    // A lone low surrogate for a byte of 0x80 or more; a pair is a character.
    const bool paired = i > 0 && name[i - 1].isHighSurrogate();
    if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF && !paired) {
      bytes += name.mid(run, i - run).toUtf8();
      bytes += static_cast<char>(u - kEscapeBase);
      run = i + 1;
    }
  }
  bytes += name.mid(run).toUtf8();
  return bytes;
}

QString LocalFileFromUrl(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // A file on another host ("//server/share/...") keeps Qt's own form.
  if (!url.host().isEmpty()) return url.toLocalFile();
  // The path as the URL encodes it keeps bytes that are not UTF-8.
  return FileNameFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}
