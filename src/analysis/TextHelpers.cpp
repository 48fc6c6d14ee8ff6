#include "TextHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "LineRules.h"

namespace fragtally {

bool IsEpochTimeStamp(std::string_view T) {
  return !T.empty() && T.size() <= 12 && T.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<int64_t> Time2Sec(std::string_view T) {
  if (IsEpochTimeStamp(T)) {
    int64_t seconds = 0;
    for (const char c : T) seconds = seconds * 10 + (c - '0');
    return seconds;
  }
  const size_t p = T.find(':');
  if (p == std::string_view::npos) return std::nullopt;
  const double minutes = LeadingNumber(T.substr(0, p));
  const double seconds = LeadingNumber(T.substr(p + 1));
  const double total = std::nearbyint(minutes * 60.0 + seconds);
  // 2^63 is a double; anything at or past it is out of range.
  if (!(total >= -9223372036854775808.0 && total < 9223372036854775808.0)) return std::nullopt;
  return static_cast<int64_t>(total);
}

std::string TimeStampText(std::string_view T) {
  if (!IsEpochTimeStamp(T)) return std::string(T);
  const auto seconds = static_cast<time_t>(*Time2Sec(T));
  tzset();  // TZ may have changed since the last call
  std::tm local{};
  char text[64];
  if (localtime_r(&seconds, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) {
    return std::string(T);
  }
  return text;
}

std::optional<int64_t> SecondsBetween(std::string_view from, std::string_view to) {
  const auto a = Time2Sec(from);
  const auto b = Time2Sec(to);
  if (!a || !b) return std::nullopt;
  if ((*a < 0 && *b > INT64_MAX + *a) || (*a > 0 && *b < INT64_MIN + *a)) return std::nullopt;
  return *b - *a;
}

namespace {

// A whole number with at least two digits, "-" in front when negative.
std::string TwoDigitsOf(int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
  return (value < 0 ? "-" : "") + (digits.size() < 2 ? "0" + digits : digits);
}

// |value| rounded to `decimals` places as a decimal digit string without a
// point (the value times 10^decimals), no leading zeros ("0" for zero).
// The value is first taken to 15 significant digits, so 1.005 rounds as
// the 1.005 the user sees, not as the binary number just below it; then a
// half goes away from zero.
std::string RoundedDigits(double value, int decimals) {
  value = std::fabs(value);
  if (value == 0.0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  // buf: "d.dddddddddddddde+XX"
  std::string mantissa;
  mantissa += buf[0];
  mantissa.append(buf + 2, 14);
  const int exponent = std::atoi(buf + 17);

  const int kept = exponent + 1 + decimals;  // digits at or above the last place
  std::string digits;
  if (kept <= 0) {
    digits.push_back(kept == 0 && mantissa[0] >= '5' ? '1' : '0');
  } else if (kept >= static_cast<int>(mantissa.size())) {
    digits = mantissa;
    digits.resize(static_cast<size_t>(kept), '0');
  } else {
    digits = mantissa.substr(0, static_cast<size_t>(kept));
    if (mantissa[static_cast<size_t>(kept)] >= '5') {
      int i = kept - 1;
      for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
      if (i < 0) {
        digits.insert(0, 1, '1');
      } else {
        ++digits[static_cast<size_t>(i)];
      }
    }
  }
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

}  // namespace

std::string Sec2Time(int64_t S) {
  const int64_t hours = S < 3600 ? 0 : S / 3600;
  int64_t rest = S - 3600 * hours;
  const int64_t minutes = rest < 60 ? 0 : rest / 60;
  rest -= 60 * minutes;
  std::string text = TwoDigitsOf(hours);
  text += ':';
  text += TwoDigitsOf(minutes);
  text += ':';
  text += TwoDigitsOf(rest);
  return text;
}

std::string RemoveTags(std::string_view PomStr) {
  std::string result;
  result.reserve(PomStr.size());
  for (size_t i = 0; i < PomStr.size(); ++i) {
    if (PomStr[i] == '^') {
      ++i;  // the colour code's character goes with it
    } else {
      result += PomStr[i];
    }
  }
  return result;
}

std::string FormatNum(double value, NumPattern pattern, char decimalSeparator) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  const bool negative = value < 0;  // a negative zero is not negative
  switch (pattern) {
    case NumPattern::TwoDigits: {
      std::string text = negative ? "-" : "";
      const std::string digits = RoundedDigits(value, 0);
      if (digits.size() < 2) text += '0';
      text += digits;
      return text;
    }
    case NumPattern::SignedWhole: {
      std::string text = negative ? "-" : "+";
      if (const std::string digits = RoundedDigits(value, 0); digits != "0") text += digits;
      return text;
    }
    case NumPattern::TwoDecimals: {
      std::string digits = RoundedDigits(value, 2);
      if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
      std::string text = negative ? "-" : "";
      text.append(digits, 0, digits.size() - 2);
      text += decimalSeparator;
      text.append(digits, digits.size() - 2, 2);
      return text;
    }
  }
  return {};
}

}  // namespace fragtally
