/*
 * Table-driven checks of the text helpers: log time stamps read as 64-bit seconds, differences
 * between stamps, epoch stamps shown as local time, seconds written as hours:minutes:seconds,
 * colour codes stripped from names, and numbers written in three patterns. Each table row pairs an
 * input with the exact expected output, and the failure message prints the input.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TextHelpers.h"

namespace fragtally {
namespace {

TEST(Time2Sec, TurnsTimeStampsIntoSeconds) {
  struct Case {
    std::string_view text;
    std::optional<int64_t> expected;
  } cases[] = {
      {"0:00", 0},
      {"0:59", 59},
      {"12:34", 754},
      {"123:05", 7385},
      {"5:", 300},
      {":30", 30},
      {"1:02:03", 62},
      {"12345:06", 740706},
      {"", std::nullopt},  // a game the log never closes
      {"1205", 1205},      // digits only: seconds since 1970
      {"0", 0},
      {"1708920315", 1708920315},
      {"4102444800", 4102444800},      // 2100, past 32 bits
      {"999999999999", 999999999999},  // twelve digits at most
      {"1000000000000", std::nullopt},
      {"1708920315 ", std::nullopt},  // digits only
      {"-1708920315", std::nullopt},
      {"0:00.5", 0},  // a half goes to the even neighbour
      {"0:01.5", 2},
      {"-1:30", -30},               // the seconds keep their own sign
      {"35791394:08", 2147483648},  // seconds are 64-bit
      {"-35791395:-8", -2147483708},
      {"99999999999999999999:00", std::nullopt},
  };
  // Rows show the rule: the minutes before the first colon times 60, plus the seconds after it,
  // each part with its own sign. So "-35791395:-8" gives -2147483700 - 8 = -2147483708. An empty
  // part counts as zero, and only the leading digits after the colon count, so "1:02:03" is 62. A
  // fraction rounds half to even. Text of up to twelve digits only is kept as is.
  for (const auto& c : cases) {
    EXPECT_EQ(Time2Sec(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(Time2Sec, DifferencesAreExactAndUnknownWithoutAStamp) {
  // The first stamp is subtracted from the second: 9:55 is 595 s and 3:07 is 187 s, so the
  // difference is 595 - 187 = 408. An empty stamp on either side makes the whole difference
  // unknown.
  EXPECT_EQ(SecondsBetween("3:07", "9:55"), 408);
  EXPECT_EQ(SecondsBetween("9:55", "3:07"), -408);
  EXPECT_EQ(SecondsBetween("3:07", ""), std::nullopt);
  EXPECT_EQ(SecondsBetween("", "3:07"), std::nullopt);
  // Beyond 32 bits: the difference of two extreme stamps is still exact.
  EXPECT_EQ(SecondsBetween("-35791394:-07", "35791394:07"), 4294967294LL);
}

TEST(TimeStampText, SecondsSince1970ShowAsLocalDateAndTime) {
  // The setenv calls below may overwrite the text getenv returned, so it is copied into before
  // first; saved is used only to know whether TZ was set at all.
  const char* const saved = std::getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  struct Case {
    const char* tz;
    std::string_view stamp;
    std::string_view expected;
  } cases[] = {
      {"UTC", "0", "1970-01-01 00:00:00"},
      {"UTC", "1708940115", "2024-02-26 09:35:15"},
      {"UTC", "4102444800", "2100-01-01 00:00:00"},
      {"Europe/Prague", "0", "1970-01-01 01:00:00"},
      {"Europe/Prague", "1708940115", "2024-02-26 10:35:15"},
      {"Europe/Prague", "4118083200", "2100-07-01 02:00:00"},  // summer time
      {"UTC", "12:34", "12:34"},                               // other stamps stay as they are
      {"UTC", "", ""},
  };
  for (const Case& c : cases) {
    // TZ changes for each row so TimeStampText renders in that zone. Stamps that are not digits
    // only come back unchanged.
    setenv("TZ", c.tz, 1);
    EXPECT_EQ(TimeStampText(c.stamp), c.expected) << c.tz << " " << c.stamp;
  }
  // TZ is put back as it was, or unset if it had no value, so later tests see the environment they
  // started with.
  if (saved != nullptr) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Epoch stamps subtract like clock stamps: 1708940523 - 1708940115 = 408.
  EXPECT_EQ(SecondsBetween("1708940115", "1708940523"), 408);
}

TEST(Sec2Time, WritesHoursMinutesSeconds) {
  struct Case {
    int64_t seconds;
    std::string_view expected;
  } cases[] = {
      {0, "00:00:00"},
      {59, "00:00:59"},
      {60, "00:01:00"},
      {3599, "00:59:59"},
      {3600, "01:00:00"},
      {86399, "23:59:59"},
      {90061, "25:01:01"},
      {360000, "100:00:00"},
      {2147483647, "596523:14:07"},
      {-5, "00:00:-05"},
      {-65, "00:00:-65"},
      {-3700, "00:00:-3700"},
      {4294967294LL, "1193046:28:14"},
  };
  // Hours do not wrap at 24. A negative count is not split but shown whole in the seconds field.
  // For 4294967294: 1193046 hours leave 1694 s, which is 28 minutes and 14 seconds.
  for (const auto& c : cases) EXPECT_EQ(Sec2Time(c.seconds), c.expected) << c.seconds;
}

TEST(RemoveTags, DropsColourCodes) {
  struct Case {
    std::string_view name;
    std::string_view expected;
  } cases[] = {
      {"", ""},
      {"^1", ""},
      {"Name^", "Name"},
      {"a^^b", "ab"},
      {"^^1x", "1x"},
      {"^1Pla^7yer", "Player"},
      {"^1Red^7Fox\r", "RedFox\r"},
  };
  // Each caret removes itself and the character after it, and a final caret removes only itself.
  // So "^^1x" keeps "1x", and a carriage return survives.
  for (const auto& c : cases) EXPECT_EQ(RemoveTags(c.name), c.expected) << c.name;
  // Names of any length, far past what an 8-bit index could walk.
  const std::string longName(253, 'x');
  EXPECT_EQ(RemoveTags(longName), longName);
  std::string tagged;
  for (int i = 0; i < 300; ++i) tagged += "^1b";
  EXPECT_EQ(RemoveTags(tagged), std::string(300, 'b'));
}

TEST(FormatNum, RendersTheThreePatterns) {
  struct Case {
    double value;
    NumPattern pattern;
    std::string_view expected;
  } cases[] = {
      {0, NumPattern::TwoDigits, "00"},
      {7, NumPattern::TwoDigits, "07"},
      {12, NumPattern::TwoDigits, "12"},
      {123, NumPattern::TwoDigits, "123"},
      {12.5, NumPattern::TwoDigits, "13"},
      {99.6, NumPattern::TwoDigits, "100"},
      {-5, NumPattern::TwoDigits, "-05"},
      {100, NumPattern::TwoDigits, "100"},
      {0.5, NumPattern::TwoDigits, "01"},
      {-0.3, NumPattern::TwoDigits, "-00"},
      {-0.0, NumPattern::TwoDigits, "00"},
      {99.49999, NumPattern::TwoDigits, "99"},
      {12, NumPattern::SignedWhole, "+12"},
      {1, NumPattern::SignedWhole, "+1"},
      {-3, NumPattern::SignedWhole, "-3"},
      {0, NumPattern::SignedWhole, "+"},
      {32767, NumPattern::SignedWhole, "+32767"},
      {0.333, NumPattern::TwoDecimals, "0.33"},
      {1.05, NumPattern::TwoDecimals, "1.05"},
      {1.5, NumPattern::TwoDecimals, "1.50"},
      {2.25, NumPattern::TwoDecimals, "2.25"},
      {12.346, NumPattern::TwoDecimals, "12.35"},
      {3, NumPattern::TwoDecimals, "3.00"},
      {0, NumPattern::TwoDecimals, "0.00"},
      {-0.003, NumPattern::TwoDecimals, "-0.00"},
      {-0.0, NumPattern::TwoDecimals, "0.00"},
      {-1.255, NumPattern::TwoDecimals, "-1.26"},
      {67.0 / 4000 * 60, NumPattern::TwoDecimals, "1.01"},  // 1.005 as the user sees it
      {0.995, NumPattern::TwoDecimals, "1.00"},
      {999.999, NumPattern::TwoDecimals, "1000.00"},
      {1234567.891, NumPattern::TwoDecimals, "1234567.89"},
      {0.004999, NumPattern::TwoDecimals, "0.00"},
      {0.005, NumPattern::TwoDecimals, "0.01"},
  };
  for (const auto& c : cases) {
    // TwoDigits rounds half away from zero and pads to two digits; it keeps the minus on -0.3 but
    // not on -0.0. SignedWhole writes a sign and no digit for zero. TwoDecimals rounds the decimal
    // value the user sees, so 67/4000*60, shown as 1.005, becomes 1.01.
    EXPECT_EQ(FormatNum(c.value, c.pattern), c.expected) << c.value << " pattern " << static_cast<int>(c.pattern);
  }
}

TEST(FormatNum, UsesTheGivenDecimalSeparator) {
  // Only TwoDecimals uses the separator; TwoDigits rounds 1.5 to 02 and has no decimals to
  // separate.
  EXPECT_EQ(FormatNum(1.5, NumPattern::TwoDecimals, ','), "1,50");
  EXPECT_EQ(FormatNum(1.5, NumPattern::TwoDigits, ','), "02");
}

}  // namespace
}  // namespace fragtally
