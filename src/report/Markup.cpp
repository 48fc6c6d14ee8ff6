#include "Markup.h"

#include <algorithm>

#include "TextLayout.h"
#include "Utf8.h"

namespace fragtally::report {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Code points HTML forbids in a document even as references.
bool ForbiddenInHtml(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

}  // namespace

std::string Html(std::string_view utf8) {
  // Most texts are plain ASCII with nothing to escape.
  const bool plain = std::all_of(utf8.begin(), utf8.end(), [](char c) {
    return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
  });
  if (plain) return std::string(utf8);
  // Control characters first, as the text report shows them.
  const std::string text = Printable(utf8);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::string_view rest = text;
  while (!rest.empty()) {
    char32_t cp = 0;
    const size_t length = NextCodePoint(rest, cp);
    if (length == 0) {
      out += kReplacement;
      rest.remove_prefix(1);
      continue;
    }
    switch (cp) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (cp >= 0x80 && cp <= 0x9F) {
          out += "\\u00";
          out += kHex[cp >> 4];
          out += kHex[cp & 15];
        } else if (ForbiddenInHtml(cp)) {
          out += kReplacement;
        } else {
          out.append(rest.data(), length);
        }
    }
    rest.remove_prefix(length);
  }
  return out;
}

std::string UrlSegment(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string CsvField(std::string_view text) {
  // A spreadsheet or a terminal would act on control characters: they are
  // shown as every other output shows them.
  std::string printable = Printable(text);
  // Names are chosen by players: none may run as a formula. The tab and
  // the CR are looked for in the text itself, which shows them escaped.
  static constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  if ((!text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos) ||
      (!printable.empty() && kFormulaStarts.find(printable.front()) != std::string_view::npos))
    printable.insert(0, 1, '\'');
  if (printable.find_first_of(",\"") == std::string::npos) return printable;
  std::string out = "\"";
  for (char c : printable) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace fragtally::report
