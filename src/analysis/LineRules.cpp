#include "LineRules.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace fragtally {

namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double LeadingNumber(std::string_view text) {
  // Fast path: a short run of plain digits, the shape of nearly every id.
  if (!text.empty() && text.size() <= 15) {
    int64_t value = 0;
    size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) value = value * 10 + (text[i++] - '0');
    if (i == text.size()) return static_cast<double>(value);
  }

  // General path: collect sign, digits, "." and digits, skipping blanks
  // wherever they stand, then let from_chars do the decimal conversion.
  std::string number;
  size_t i = 0;
  auto next = [&]() -> int {
    while (i < text.size() && IsSkipped(text[i])) ++i;
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
  };
  bool negative = false;
  if (int c = next(); c == '+' || c == '-') {
    negative = c == '-';
    ++i;
  }
  bool digits = false;
  for (int c = next(); c >= 0 && IsDigit(static_cast<char>(c)); c = next()) {
    number += static_cast<char>(c);
    digits = true;
    ++i;
  }
  if (next() == '.') {
    ++i;
    std::string fraction;
    for (int c = next(); c >= 0 && IsDigit(static_cast<char>(c)); c = next()) {
      fraction += static_cast<char>(c);
      ++i;
    }
    if (!fraction.empty()) {
      number += '.';
      number += fraction;
      if (!digits) number.insert(number.begin(), '0');
      digits = true;
    }
  }
  if (!digits) return 0.0;

  double value = 0.0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Too many digits for a double: as large as a double gets. Tiny values
    // cannot arise, since digits before the point are never all zero here
    // unless the whole number rounds to 0.
    value = number.find_first_not_of("0.") == std::string::npos ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

std::optional<std::string_view> GetParam(int N, std::string_view R) {
  if (N < 1) return std::nullopt;
  size_t end = R.size();  // one past the field's last character
  for (int field = 1; field < N; ++field) {
    size_t q = end == 0 ? std::string_view::npos : R.rfind(';', end - 1);
    if (q == std::string_view::npos) return std::nullopt;
    end = q;
  }
  size_t q = end == 0 ? std::string_view::npos : R.rfind(';', end - 1);
  size_t begin = q == std::string_view::npos ? 0 : q + 1;
  return R.substr(begin, end - begin);
}

LineHead CutLineHead(std::string_view line) {
  LineHead head;
  if (line.empty()) return head;

  // Positions below are 0-based; the time stamp may carry up to two
  // leading spaces, so the search for its end starts at the third character.
  size_t s = line.size() > 2 ? line.find(' ', 2) : std::string_view::npos;
  const bool hasSpace = s != std::string_view::npos;
  if (!hasSpace) s = 0;

  // The word ends at the first ":" from s on or the first ";" from the
  // fifth character on, whichever comes first; a ":" inside a later field
  // (names such as "cs:go") must not swallow the fields before it.
  size_t d = std::string_view::npos;
  for (size_t i = std::min<size_t>(s, 4); i < line.size(); ++i) {
    const char c = line[i];
    if ((c == ':' && i >= s) || (c == ';' && i >= 4)) {
      d = i;
      break;
    }
  }
  if (d == std::string_view::npos && line.size() > 4) d = line.find('-', 4);
  if (d == std::string_view::npos) return head;  // no word at all

  if (hasSpace) {
    std::string_view stamp = line.substr(0, s);
    const size_t first = stamp.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      const size_t last = stamp.find_last_not_of(' ');
      head.timeStamp = stamp.substr(first, last - first + 1);
    }
  }
  if (d > s) head.eventWord = line.substr(s + 1, d - s - 1);
  return head;
}

std::string_view ReadKey(std::string_view line, std::string_view key) {
  const size_t k = line.find(key);
  if (k == std::string_view::npos) return {};
  const size_t v = k + key.size() + 1;  // one separator character after the key
  if (v >= line.size()) return {};
  size_t c = line.find('\\', v);
  if (c == std::string_view::npos) {
    c = line.size();
    if (c > v && line[c - 1] == '\r') --c;
  }
  return line.substr(v, c - v);
}

}  // namespace fragtally
