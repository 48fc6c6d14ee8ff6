/*
 * Pins the small readers of one log line against tables of inputs: LeadingNumber for a number at
 * the start of text, GetParam for semicolon fields counted from the right, CutLineHead for the
 * time stamp and event word, and ReadKey for backslash-separated values of a game opening line.
 * Each row pairs a text with the result it must give, including empty, malformed and CR-ended
 * lines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LineRules.h"

namespace fragtally {
namespace {

// The rows show that leading spaces and whitespace after a sign or between digits are skipped ("1
// 5" gives 15, "- 3" gives -3), but a leading CR is not ("\r12" gives 0); there is no exponent,
// hex, inf or nan, and reading stops at a second point ("1.2.3" gives 1.2).
TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
  struct Case {
    std::string_view text;
    double expected;
  } cases[] = {
      {"12", 12},    {"  7", 7},       {"-1", -1},
      {"+4", 4},     {"34abc", 34},    {"", 0},
      {"1 5", 15},   {"1\t5\n", 15},   {"abc", 0},
      {".6", 0.6},   {"7.", 7},        {"-", 0},
      {".", 0},      {"+.", 0},        {"-.5", -0.5},
      {"2.5x", 2.5}, {"1e5", 1},       {"0x1F", 0},
      {"inf", 0},    {"nan", 0},       {"12\r", 12},
      {"\r12", 0},   {"- 3", -3},      {"1.2.3", 1.2},
      {"007", 7},    {"255.5", 255.5}, {"99999999999999999999", 1e20},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Four hundred nines overflow the double to infinity, and four hundred zeros stay zero.
TEST(LeadingNumber, HugeDigitRunsDoNotCrash) {
  EXPECT_TRUE(std::isinf(LeadingNumber(std::string(400, '9'))));
  EXPECT_EQ(LeadingNumber(std::string(400, '0')), 0.0);
}

// Field N is the one with N - 1 semicolons to its right. The kill line has 13 fields, so field 11
// is the third from the left, "5"; asking for a field past the leftmost gives nullopt.
TEST(GetParam, CountsFieldsFromTheRight) {
  const std::string_view join = "  3:09 J;7f3a;5;Anna";
  const std::string_view kill = "  5:12 K;7f3a;5;red;Anna;c41d;2;blue;Bert;rifle;135;MOD_RIFLE;head";
  struct Case {
    int n;
    std::string_view line;
    std::optional<std::string_view> expected;
  } cases[] = {
      {1, join, "Anna"},
      {2, join, "5"},
      {3, join, "7f3a"},
      {4, join, "  3:09 J"},  // exactly N - 1 semicolons: the leftmost field
      {5, join, std::nullopt},
      {2, kill, "MOD_RIFLE"},
      {7, kill, "2"},
      {11, kill, "5"},
      {1, "no fields", "no fields"},
      {2, "no fields", std::nullopt},
      {1, "a;", ""},
      {2, ";b", ""},
      {1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetParam(c.n, c.line), c.expected) << c.n << " of \"" << c.line << '"';
  }
}

// Stamps of any width and padding are accepted, a final CR is left out of the word, and a ':' or
// ';' right after the word ends it.
TEST(CutLineHead, FindsTimeStampAndEventWord) {
  struct Case {
    std::string_view line;
    std::string_view time;
    std::string_view word;
  } cases[] = {
      {"  3:07 InitGame: \\g_gametype\\tdm\\", "3:07", "InitGame"},
      {"  3:09 J;7f3a;5;Anna", "3:09", "J"},
      {"123:45 J;0;5;Anna", "123:45", "J"},
      {" 12:34 J;0;5;Anna", "12:34", "J"},
      {"12345:06 K;0;1;a;b;0;2;c;d;w;1;MOD;x", "12345:06", "K"},
      {"  9:55 ------------------------------------------------------------", "9:55", ""},
      {"  9:55 ShutdownGame:", "9:55", "ShutdownGame"},
      {"  9:55 ShutdownGame:\r", "9:55", "ShutdownGame"},
      // A ":" in a later field no longer swallows the fields before it.
      {"  3:09 J;0;5;Dr:Who", "3:09", "J"},
      {"  3:09 K;0;5;axis;cs:go;0;2;allies;Note To Self: Kill Luda;mp44_mp;54;MOD_RIFLE;head", "3:09", "K"},
      {"  3:09 say;0;5;Anna;hi", "3:09", "say"},
      {"  3:09 Weapon;0;1;pine;panzerfaust_mp", "3:09", "Weapon"},
      {"", "", ""},
      {"\r", "", ""},
      {"  3:09", "", " 3"},  // no space after the stamp: the word starts at character 2
      {"  3:09 ", "", ""},
      {"ab", "", ""},
      {"x;J;1;2", "", ";J;1"},
      {"a:b c;d", "a:b", "c"},  // a ";" from the fifth character on ends the word
  };
  for (const auto& c : cases) {
    const LineHead head = CutLineHead(c.line);
    EXPECT_EQ(head.timeStamp, c.time) << '"' << c.line << '"';
    EXPECT_EQ(head.eventWord, c.word) << '"' << c.line << '"';
  }
}

// The key is found as plain text, so "sv_mapname" matches a search for mapname and its value "old"
// is returned; the value starts one character after the key and runs to the next backslash, the
// end, or a final CR.
TEST(ReadKey, ReadsValuesOfTheGameOpeningLine) {
  const std::string_view line = "  3:07 InitGame: \\g_gametype\\tdm\\gamename\\Arena\\mapname\\harbor\\";
  struct Case {
    std::string_view line;
    std::string_view key;
    std::string_view expected;
  } cases[] = {
      {line, "gamename", "Arena"},
      {line, "g_gametype", "tdm"},
      {line, "mapname", "harbor"},
      {"InitGame: \\mapname\\\\x", "mapname", ""},           // empty value
      {"InitGame: \\g_gametype\\dm", "g_gametype", "dm"},    // no closing "\": to the end
      {"InitGame: \\g_gametype\\dm\r", "g_gametype", "dm"},  // ... without the CR
      {"InitGame: \\g_gametype\\\r", "g_gametype", ""},
      {"InitGame: \\mapname\\", "mapname", ""},  // value would start past the end
      {"InitGame: \\mapname", "mapname", ""},
      {"InitGame: \\g_gametype\\tdm", "gamename", ""},                    // missing key
      {"InitGame: \\sv_mapname\\old\\mapname\\new\\", "mapname", "old"},  // earlier occurrence wins
      {"InitGame: \\mapname=harbor\\", "mapname", "harbor"},              // any one separator character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadKey(c.line, c.key), c.expected) << c.key << " of \"" << c.line << '"';
  }
  // No 255-character limit on where the value closes.
  const std::string longLine = "InitGame: \\x\\" + std::string(400, 'a') + "\\mapname\\far_away\\";
  // The value here starts 422 bytes into the line.
  EXPECT_EQ(ReadKey(longLine, "mapname"), "far_away");
}

}  // namespace
}  // namespace fragtally
