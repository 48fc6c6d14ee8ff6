/*
 * Checks each cutter listed by LineCutters against a plain restatement of what a cut line holds,
 * then checks that feeding whole logs through LogAnalyzer with each cutter in turn books the same
 * tables as a byte-at-a-time reading. ExpectedLines derives the offsets a cutter should report,
 * while CutterTexts and OddLog supply texts that stress block edges, long lines and malformed
 * lines. UseLineCutter picks the cutter that later passes use, so CutterChoice puts back the
 * list's first entry once a comparison is done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "LineCutter.h"
#include "LogAnalyzer.h"
#include "TablesDifference.h"
#include "TestLogs.h"

namespace fragtally {
namespace {

// What a cutter must find in a line, by the plain definitions.
struct Expected {
  size_t begin;
  size_t size;
  // True when the line is at most kMaxCutLine bytes; space and semicolons are only filled and
  // compared for such lines.
  bool cut;
  // Offset of the first space at or after offset 2, or kNotFound when there is none before
  // kStampBytes.
  uint16_t space;
  // Offsets of the first kCutSemicolons semicolons, in order.
  std::vector<uint16_t> semicolons;
};

// Only lines closed by a line feed count, because text after the last one is the unfinished line a
// cutter leaves. For "  3:07 K;a\n" it gives begin 0, size 10, space 6 (the search starts at
// offset 2, past the stamp's padding) and semicolons {8}.
std::vector<Expected> ExpectedLines(const std::string& text) {
  std::vector<Expected> lines;
  for (size_t begin = 0;;) {
    const size_t lf = text.find('\n', begin);
    if (lf == std::string::npos) break;
    Expected e{begin, lf - begin, lf - begin <= kMaxCutLine, kNotFound, {}};
    if (e.cut) {
      // A line of two bytes or fewer has nothing at offset 2 or later to search.
      const size_t space = e.size > 2 ? text.substr(begin, e.size).find(' ', 2) : std::string::npos;
      if (space != std::string::npos && space < kStampBytes) e.space = static_cast<uint16_t>(space);
      for (size_t i = begin; i < lf && e.semicolons.size() < kCutSemicolons; ++i) {
        if (text[i] == ';') e.semicolons.push_back(static_cast<uint16_t>(i - begin));
      }
    }
    lines.push_back(e);
    begin = lf + 1;
  }
  return lines;
}

// Texts whose lines end at every position of a 64-byte block, with the
// stamp's space and the semicolons anywhere, some lines too long to cut.
std::vector<std::string> CutterTexts() {
  // The 70000-semicolon line has offsets past 65535, the most a uint16_t offset can hold.
  std::vector<std::string> texts = {"", "\n", "no line feed", "a\nb", std::string(70000, ';') + "\nK;\n"};
  // A fixed seed makes every run cut the same texts.
  std::mt19937 random(7);
  const std::string alphabet = "ab ;;;\n:\rK";
  for (int t = 0; t < 60; ++t) {
    std::string text;
    // The first 50 random texts run to 400 bytes and the last ten to 5000.
    const size_t size = 1 + random() % (t < 50 ? 400 : 5000);
    for (size_t i = 0; i < size; ++i) text += alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  // Many lines, so that cutting goes on across several kilobytes, and lines
  // about as long as the stretch of text the fastest cutters look at in one
  // go, with their semicolons and spaces near its ends.
  std::string many;
  for (size_t i = 0; many.size() < 20000; ++i) {
    // Line i has i % 7 padding spaces, a stamp, " K" and i % 300 semicolons, or x's when i is a
    // multiple of 3, so both the lengths and the stamp's place vary.
    many += std::string(i % 7, ' ') + "1:0" + std::to_string(i % 10) + " K" + std::string(i % 300, i % 3 ? ';' : 'x');
    many += "\n";
  }
  texts.push_back(many);
  for (const size_t length : {4030u, 4094u, 4095u, 4096u, 4097u, 4160u, 8200u}) {
    std::string line = "  3:07 K;a";
    while (line.size() < length) line += line.size() % 9 == 0 ? ';' : line.size() % 13 == 0 ? ' ' : 'x';
    // Each long line appears whole twice and cut to 3000 bytes once, among short lines, so it
    // starts at different offsets; semicolons fall every 9 bytes and spaces at other multiples of
    // 13.
    texts.push_back("ab\n" + line + "\n" + line.substr(0, 3000) + "\n;;\n" + line + "\n \n");
  }
  // The stamp's space at the last offset it may have, and one past it.
  for (const size_t at : {30u, 31u, 32u, 33u}) {
    for (const size_t before : {0u, 40u}) {
      // The digits put the space at offset at, and the 130-byte line after it has neither a space
      // nor a semicolon.
      texts.push_back(std::string(before, 'b') + "\n" + std::string(at, '1') + " K;0;1\n" + std::string(130, 'a') +
                      "\n");
    }
  }
  for (size_t length = 0; length < 140; ++length) {
    std::string line = "  3:07 K";
    while (line.size() < length) line += line.size() % 5 == 0 ? ';' : 'x';
    // The third line puts a space halfway through, so the space moves with the length; lengths
    // under 8 keep the bare "  3:07 K".
    texts.push_back(line + "\n" + line + "\n" + line.substr(0, length / 2) + " " + line + "\n");
  }
  return texts;
}

TEST(LineCutter, EveryCutterFindsWhatTheDefinitionsSay) {
  for (const auto& [name, cut] : LineCutters()) {
    for (const std::string& text : CutterTexts()) {
      const std::vector<Expected> expected = ExpectedLines(text);
      // Batches of 1 and 3 make the cutter stop after a few lines and resume from next, while 64
      // lets one call cover many lines.
      for (const size_t batch : {1u, 3u, 64u}) {
        std::vector<CutLine> lines(batch);
        size_t at = 0;
        const char* p = text.data();
        const char* const end = p + text.size();
        while (true) {
          const char* next = nullptr;
          // The cutter fills at most batch slots, returns how many it filled and sets next to
          // where the following call should start.
          const size_t n = cut(p, end, lines.data(), batch, &next);
          for (size_t i = 0; i < n; ++i, ++at) {
            ASSERT_LT(at, expected.size()) << name;
            const Expected& e = expected[at];
            const CutLine& line = lines[i];
            SCOPED_TRACE(std::string(name) + ", line " + std::to_string(at) + ", batch " + std::to_string(batch));
            ASSERT_EQ(line.text, text.data() + e.begin);
            ASSERT_EQ(line.size, e.size);
            ASSERT_EQ(line.cut, e.cut);
            // Space and semicolons of an uncut line are not compared.
            if (!e.cut) continue;
            EXPECT_EQ(line.space, e.space);
            ASSERT_EQ(line.semicolons, e.semicolons.size());
            for (size_t s = 0; s < e.semicolons.size(); ++s) EXPECT_EQ(line.semicolon[s], e.semicolons[s]);
          }
          p = next;
          // A call that fills fewer slots than asked marks the end of complete lines; a full batch
          // is followed by another call, which may return zero.
          if (n < batch) break;
        }
        EXPECT_EQ(at, expected.size()) << name;
        // What is left is the unfinished last line.
        const size_t lastLineFeed = text.rfind('\n');
        // For "a\nb" the cutter must stop at "b", offset 2; with no line feed at all, as in "no
        // line feed" or the empty text, it must not move.
        EXPECT_EQ(p, text.data() + (lastLineFeed == std::string::npos ? 0 : lastLineFeed + 1)) << name;
      }
    }
  }
}

// Lines of every shape near the usual ones, each in a game.
const char* const kOddLines[] = {
    "  3:07 K;0;1;axis;A;0;2;allies;B;kar98k_mp;50;MOD_RIFLE_BULLET;head",
    "  3:07 K;0;1;axis;A;0;2;allies;B;kar98k_mp;50;MOD_RIFLE_BULLET;head\r",
    "  3:07 K;0;1;axis;A;0;1;axis;A;a_very_long_weapon_name_mp;50;MOD_SUICIDE;none",
    "  3:07 K;0;2;axis;A;0;-1;world;;none;100000;MOD_FALLING;none",
    "  3:07 K;0;2;axis;A;0;07;axis;B;gun;1;MOD_HEAD_SHOT;neck",
    "  3:07 K;0;2.5;axis;A;0;+3;axis;B;gun;1;MOD_RIFLE;neck",
    "  3:07 K;0;x;axis;A;0;;axis;B;;1;MOD_RIFLE;neck",
    "  3:07 K;0;999;axis;A;0;3;axis;B;gun;1;MOD_RIFLE;neck",
    "  3:07 K;0;1;axis;A;0;2;allies;B;g;1;MOD_RIFLE;head;1,2,3;4,5,6;-15.5;97.5;crouch;stand",
    "  3:07 K;0;1;A;0;2;B;gun;1;MOD_RIFLE",
    "K;0;1;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "12345:07 K;0;1;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "   K;0;1;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "ab K;0;3;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    " 3:07 K;0;4;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "  3:07  K;0;1;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "  3;07 K;0;5;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "  3:0; K;0;6;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "  3:07 K:0;7;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "  3:07 Kill;0;8;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "  3:07\tK;0;9;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "123456789012345678901234567890123 K;0;10;axis;A;0;2;allies;B;gun;50;MOD_RIFLE;head",
    "  3:07 J;0;11;Anna",
    "  3:07 J;0;12;Bert\r",
    "  3:07 J;12",
    "   J;0;13;NoTime",
    "  3:07 J:0;14;Colon",
    "  3:07 Q;0;11;Anna",
    "  3:07 Q;0;300;Far",
    "  3:07 Q;99999",
    "  3:07 ShutdownGame:",
    "  3:07 RestartGame:",
    "  3:07 Init:",
    "  3:07 S",
    "  3:07 K",
    "  3:07 K;",
    "  ",
    "",
    "\r",
    "  3:07 say;0;1;Anna;K;0;1;axis;A;0;2",
};

// Each odd line sits after its own game opening and a join, so it is read inside a game. Two
// 70000-byte lines close the log: a kill with a long last field and an opening whose map value is
// all semicolons.
std::string OddLog() {
  std::string log;
  for (const char* line : kOddLines)
    log += std::string("  0:00 InitGame: \\mapname\\m\\\n  0:01 J;0;1;A\n") + line + "\n";
  log += std::string("  9:00 K;0;1;axis;A;0;2;b;B;gun;1;MOD;") + std::string(70000, 'x') + "\n";
  log += std::string("  9:00 InitGame: \\mapname\\") + std::string(70000, ';') + "\\\n";
  return log;
}

// A pass fed one byte at a time reads every line the general way.
GameTables ReadTheGeneralWay(const std::string& log) {
  GameTables t;
  LogAnalyzer pass(t);
  for (char c : log) pass.Feed(std::string_view(&c, 1));
  pass.Finish();
  return t;
}

// Restores the cutter this processor runs best when a test is done.
struct CutterChoice {
  // Without this, the tests after a comparison would run with whichever cutter came last in the
  // list.
  ~CutterChoice() { UseLineCutter(LineCutters().front().second); }
};

// Every line cutter this processor can run books what the general reading
// books.
void ExpectEveryCutterBooksTheGeneralWay(const std::string& log) {
  const CutterChoice restore;
  // The general reading is done once, and each cutter then gets the whole log in a single Feed.
  const GameTables general = ReadTheGeneralWay(log);
  for (const auto& [name, cut] : LineCutters()) {
    UseLineCutter(cut);
    GameTables t;
    LogAnalyzer pass(t);
    pass.Feed(log);
    pass.Finish();
    // An empty difference means the tables are equal; otherwise the failure prints the difference.
    EXPECT_EQ(test::TablesDifference(general, t), "") << name;
  }
}

TEST(LineCutter, CutLinesBookWhatTheGeneralReadingBooks) { ExpectEveryCutterBooksTheGeneralWay(OddLog()); }

TEST(LineCutter, CutLinesOfTheRealLogsBookWhatTheGeneralReadingBooks) {
  std::string why;
  const std::filesystem::path folder = test::RealLogsFolder(&why);
  // Without the real logs folder the test is skipped with the reason RealLogsFolder gave.
  if (folder.empty()) GTEST_SKIP() << why;
  for (const test::RealLog& log : test::RealLogs()) {
    SCOPED_TRACE(log.file);
    const std::string text = test::ReadFile(folder / log.file);
    ASSERT_FALSE(text.empty());
    ExpectEveryCutterBooksTheGeneralWay(text);
  }
}

}  // namespace
}  // namespace fragtally
