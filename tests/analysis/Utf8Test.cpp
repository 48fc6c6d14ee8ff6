// The one UTF-8 reading rule every output and the map-picture lookup use.

#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fragtally {
namespace {

TEST(Utf8, NextCodePointTakesOnlyWellFormedSequences) {
  struct Case {
    std::string text;
    size_t length;  // 0: no sequence starts here
    char32_t cp;
  };
  const std::vector<Case> cases = {
      {"a", 1, U'a'},
      {"\x7F", 1, 0x7F},
      {"\xC5\x99", 2, U'ř'},
      {"\xE2\x80\x93", 3, 0x2013},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"", 0, 0},
      {"\x80", 0, 0},              // a continuation byte alone
      {"\xC5", 0, 0},              // cut short
      {"\xE2\x80", 0, 0},          // cut short
      {"\xC5x", 0, 0},             // no continuation
      {"\xC0\x80", 0, 0},          // overlong NUL
      {"\xE0\x80\xAF", 0, 0},      // overlong '/'
      {"\xF0\x80\x80\xAF", 0, 0},  // overlong '/'
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    char32_t cp = 0;
    EXPECT_EQ(NextCodePoint(c.text, cp), c.length);
    if (c.length != 0) {
      EXPECT_EQ(cp, c.cp);
    }
    EXPECT_EQ(IsValidUtf8(c.text), c.length == c.text.size());
  }
  EXPECT_TRUE(IsValidUtf8("Dvořák Челси 😀"));
  EXPECT_FALSE(IsValidUtf8("Dvo\xF8\xE1k"));  // Windows-1250 bytes
  EXPECT_FALSE(IsValidUtf8("ok\xC5"));
}

}  // namespace
}  // namespace fragtally
