#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Decoder.h"

namespace fragtally::report {
namespace {

Decoder Make(const std::string& name) {
  std::string error;
  std::optional<Decoder> d = Decoder::Create(name, error);
  EXPECT_TRUE(d) << name << ": " << error;
  if (!d) std::abort();
  return *d;
}

TEST(Decoder, Windows1250Bytes) {
  const Decoder decode = Make("WINDOWS-1250");
  struct Case {
    std::string bytes, utf8;
  };
  const std::vector<Case> cases = {
      {"Anna", "Anna"},
      {"Dvo\xF8\xE1k", "Dvořák"},
      {"\x8Aimon \xA3ukasz", "Šimon Łukasz"},
      {"\x80", "€"},
      // The five bytes the code page leaves undefined.
      {"\x81\x83\x88\x90\x98", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      // Control characters pass through; the outputs decide how to show them.
      {std::string("a\0b\tc\r", 6), std::string("a\0b\tc\r", 6)},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.utf8);
}

TEST(Decoder, OtherCodePage) {
  const Decoder decode = Make("WINDOWS-1251");
  EXPECT_EQ(decode("\xC0\xED\xFF"), "Аня");
  EXPECT_EQ(decode("\x98"), "\uFFFD");  // undefined in Windows-1251 as well
}

// Later servers write names in UTF-8: a text that is valid UTF-8 and holds
// a byte above 0x7F is read as such, whatever the code page.
TEST(Decoder, Utf8TextsAreReadAsUtf8) {
  struct Case {
    const char* encoding;
    std::string bytes, utf8;
  };
  const std::vector<Case> cases = {
      {"WINDOWS-1250", "Dvo\xC5\x99\xC3\xA1k", "Dvořák"},
      {"WINDOWS-1251", "\xD0\x90\xD0\xBD\xD1\x8F", "Аня"},
      {"WINDOWS-1251", "\xC0\xED\xFF", "Аня"},       // not UTF-8: the code page
      {"WINDOWS-1250", "Dvo\xF8\xE1k", "Dvořák"},    // not UTF-8: the code page
      {"WINDOWS-1250", "\xC3\xA1\xF8", "Ăˇř"},       // one sequence valid, the text not
      {"WINDOWS-1250", "\xC0\xAF", "ŔŻ"},            // an overlong form is no UTF-8
      {"WINDOWS-1250", "\xED\xA0\x80", "í\u00A0€"},  // nor is a surrogate
      {"WINDOWS-1250", "plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(Make(c.encoding)(c.bytes), c.utf8) << c.encoding << " " << c.bytes;
  // Chosen as the encoding (the window's menu): bytes outside a valid
  // sequence are U+FFFD, one each.
  const Decoder utf8 = Decoder::Utf8();
  EXPECT_EQ(utf8("Dvo\xC5\x99\xC3\xA1k"), "Dvořák");
  EXPECT_EQ(utf8("a\xC5\x99\xF8"
                 "b"),
            "ař\uFFFDb");
  EXPECT_EQ(utf8("\xC0\xAF"), "\uFFFD\uFFFD");
}

TEST(Decoder, RejectsWhatIsNoKnown8BitCodePage) {
  const std::vector<std::string> names = {"NO-SUCH-CODEPAGE", "UTF-8", "UTF-16LE", "SHIFT_JIS"};
  for (const std::string& name : names) {
    std::string error;
    EXPECT_FALSE(Decoder::Create(name, error)) << name;
    EXPECT_NE(error.find("'" + name + "'"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace fragtally::report
