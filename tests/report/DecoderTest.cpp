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
