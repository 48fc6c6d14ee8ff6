#pragma once

// Time stamps to seconds and back, player names without colour codes, and
// the three number patterns the program displays with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fragtally {

// Seconds of a log time stamp: minutes ":" seconds, or, from servers that
// log seconds since 1970-01-01 UTC, digits only (at most 12). Unknown when
// the text is neither or the result leaves the 64-bit range.
std::optional<int64_t> Time2Sec(std::string_view T);

// Whether a time stamp is seconds since 1970-01-01 UTC.
bool IsEpochTimeStamp(std::string_view T);

// A time stamp as the outputs show it: seconds since 1970 as the local
// date and time ("2024-02-26 09:35:15", after TZ); any other text as it is.
std::string TimeStampText(std::string_view T);

// Seconds as hours:minutes:seconds, each at least two digits. A negative
// value stays whole, with its sign, in the seconds field.
std::string Sec2Time(int64_t S);

// The name without colour codes: every "^" goes with the character after it.
std::string RemoveTags(std::string_view PomStr);

enum class NumPattern {
  TwoDigits,    // "00"
  SignedWhole,  // "+#;-#"
  TwoDecimals,  // "#0.#0"
};

// decimalSeparator is the user's; only "#0.#0" writes one.
std::string FormatNum(double value, NumPattern pattern, char decimalSeparator = '.');

// Difference of two time stamps in seconds; unknown when either is.
std::optional<int64_t> SecondsBetween(std::string_view from, std::string_view to);

}  // namespace fragtally
