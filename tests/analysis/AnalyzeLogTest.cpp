#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AnalyzeLog.h"
#include "TestLogs.h"

namespace fragtally {
namespace {

// The worked example: two players, a rifle kill, a fall and a suicide.
constexpr std::string_view kArena = test::kWorkedExample;

GameTables Analyze(std::string_view text) {
  GameTables t;
  AnalyzeLog(t, text, static_cast<int64_t>(text.size()));
  return t;
}

using test::LogBuilder;

TEST(AnalyzeLog, BooksTheWorkedExample) {
  const GameTables t = Analyze(kArena);
  ASSERT_EQ(t.GameCount, 1);
  const Game& g = t.game(1);
  EXPECT_EQ(g.GameName, "Arena");
  EXPECT_EQ(g.GameType, "tdm");
  EXPECT_EQ(g.MapName, "harbor");
  EXPECT_EQ(g.StartTime, "3:07");
  EXPECT_EQ(g.EndTime, "9:55");
  ASSERT_EQ(g.PlayerCount(), 2);
  EXPECT_EQ(g.Slot(1).SlotId, 5);
  EXPECT_EQ(g.Slot(1).PlayerName, "Anna");
  EXPECT_EQ(g.Slot(1).JoinTime, "3:09");
  EXPECT_EQ(g.Slot(2).SlotId, 2);
  EXPECT_EQ(g.Frags(2, 1), 1);
  EXPECT_EQ(g.Frags(1, 2), 0);
  EXPECT_EQ(g.Frags(2, 2), 0);  // the suicide is no frag
  EXPECT_EQ(g.Slot(1).Deaths, 2);
  EXPECT_EQ(g.Slot(2).Deaths, 1);
  EXPECT_EQ(g.Slot(1).QuitTime, "7:40");
  EXPECT_EQ(g.Slot(2).QuitTime, "9:55");
}

TEST(AnalyzeLog, SlotLookupsArePerGame) {
  const GameTables t = Analyze(
      "  0:00 InitGame: \\mapname\\a\\\n"
      "  0:01 ShutdownGame:\n"
      "  0:02 InitGame: \\mapname\\b\\\n"
      "  0:03 J;0;5;Anna\n"
      "  0:04 InitGame: \\mapname\\c\\\n");
  EXPECT_EQ(t.GetPCzID(2, 5), 1);
  EXPECT_EQ(t.GetPCzID(3, 5), kNoSlot);
  EXPECT_EQ(t.GetPCzID(1, 5), kNoSlot);  // a game with no players
  EXPECT_EQ(t.GetPCzID(2, 300), kNoSlot);
  EXPECT_EQ(t.GetPCzID(2, -1), kNoSlot);
  EXPECT_EQ(t.ExistujeHracID(5), kNoSlot);  // the game being analysed is 3
}

// Each case is a log appended to a game-opening line; the checks read game 1.
struct PassCase {
  const char* what;
  std::string lines;
  int players;
  std::vector<int64_t> deaths;  // per slot
  std::vector<std::string> names;
};

TEST(AnalyzeLog, BooksJoinQuitAndKillLines) {
  const std::string init = "  0:00 InitGame: \\mapname\\m\\\n";
  const PassCase cases[] = {
      {"second join with the same id changes nothing",
       "  0:01 J;0;5;Anna\n  0:02 Q;0;5;Anna\n  0:03 J;0;5;Other\n",
       1,
       {0},
       {"Anna"}},
      {"a name with a colon books the join line",
       "  0:01 J;0;5;Dr:Who\n  0:02 J;0;6;cs:go\n",
       2,
       {0, 0},
       {"Dr:Who", "cs:go"}},
      {"a name with a semicolon moves the id",
       "  0:01 J;0;5;Bad;7\n",
       1,
       {0},
       {"7"}},  // the id field is "Bad", which reads 0
      {"a kill line opens attacker then victim", LogBuilder().Kill("  1:00", 3, 4), 2, {0, 1}, {"", ""}},
      {"attacker -1 opens no slot and counts the death",
       LogBuilder().Kill("  1:00", 3, -1, "none", "MOD_FALL"),
       1,
       {1},
       {""}},
      {"a victim of -1 changes nothing", LogBuilder().Kill("  1:00", -1, 4), 0, {}, {}},
      {"an id above 255 changes nothing", LogBuilder().Kill("  1:00", 256, 4).Kill("  1:00", 4, 256), 0, {}, {}},
      {"a J id above 255 changes nothing", "  0:01 J;0;256;Anna\n", 0, {}, {}},
      {"ids are rounded half to even", "  0:01 J;0;4.5;Anna\n  0:01 J;0;5.5;Bert\n", 2, {0, 0}, {"Anna", "Bert"}},
      {"a kill line short of fields changes nothing", "  1:00 K;a;V;0;4;b;A;gun;10;MOD_RIFLE\n", 0, {}, {}},
      {"a join line without a semicolon changes nothing", "  0:01 J Anna\n", 0, {}, {}},
      {"a non-numeric id names player 0", "  0:01 J;0;x;Anna\n", 1, {0}, {"Anna"}},
      {"a later join keeps the slot a kill line opened",
       LogBuilder().Kill("  1:00", 3, -1).Join("  0:05", 3, "Late"),
       1,
       {1},
       {""}},
      {"fields a server mod appends to a kill line are not counted",
       "  3:11 K;0;1;axis;Fig;0;3;allies;Tea;mg42_mp;90;MOD_HEAD_SHOT;head;-838.8,-213.1,317.2;-782.2,-518.7,339.1;"
       "-152.5;97.5;crouch;stand\n",
       2,
       {0, 1},
       {"", ""}},
      {"a semicolon in the attacker's name leaves the ids in place",
       "  3:11 K;0;1;axis;Fig;0;3;allies;Te;a;mg42_mp;90;MOD_RIFLE;head\n",
       2,
       {0, 1},
       {"", ""}},
      {"lines of unknown words are ignored",
       "  0:01 say;0;5;Anna;hello\n  0:01 D;0;3;a;V;0;4;b;A;gun;10;MOD_RIFLE;head\n",
       0,
       {},
       {}},
  };
  for (const auto& c : cases) {
    const GameTables t = Analyze(init + c.lines);
    const Game& g = t.game(1);
    ASSERT_EQ(g.PlayerCount(), c.players) << c.what;
    for (int s = 1; s <= c.players; ++s) {
      EXPECT_EQ(g.Slot(s).Deaths, c.deaths[static_cast<size_t>(s - 1)]) << c.what << " slot " << s;
      EXPECT_EQ(g.Slot(s).PlayerName, c.names[static_cast<size_t>(s - 1)]) << c.what << " slot " << s;
    }
  }
}

TEST(AnalyzeLog, KillAndJoinLinesWithIdsOutOfRangeAreCounted) {
  const std::string init = "  0:00 InitGame: \\mapname\\m\\\n";
  const struct {
    const char* what;
    std::string lines;
    int64_t counted;
  } cases[] = {
      {"ids in range", LogBuilder().Join("  0:01", 255, "A").Kill("  1:00", 0, 255).Kill("  1:00", 3, -1), 0},
      {"a victim above 255", LogBuilder().Kill("  1:00", 256, 4), 1},
      {"an attacker above 255", LogBuilder().Kill("  1:00", 4, 256), 1},
      {"both, on one line", LogBuilder().Kill("  1:00", 300, 1000), 1},
      {"a victim of -1, the world's id (a vehicle)", LogBuilder().Kill("  1:00", -1, 4), 0},
      {"a victim of -2", LogBuilder().Kill("  1:00", -2, 4), 1},
      {"joins above 255 and below 0",
       LogBuilder().Join("  0:01", 256, "A").Join("  0:01", -3, "B").Join("  0:01", 10000, "C"), 3},
      {"quits are not kill or join lines", LogBuilder().Quit("  0:01", 300).Quit("  0:01", 40000), 0},
      {"lines short of fields name no id", "  0:01 J 300\n  1:00 K;a;V;0;400;b;A;gun;10;MOD_RIFLE\n", 0},
      {"over two games", LogBuilder().Join("  0:01", 256, "A").Init("  2:00", "n").Kill("  2:01", 999, 1), 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Analyze(init + c.lines).OutOfRangeIdLines, c.counted) << c.what;
  }
  GameTables t = Analyze(init + LogBuilder().Join("  0:01", 256, "A").str());
  LogAnalyzer again(t);
  EXPECT_EQ(t.OutOfRangeIdLines, 0) << "a new pass starts from none";
}

TEST(AnalyzeLog, ASecondJoinKeepsTimesOfTheFirst) {
  const std::string init = "  0:00 InitGame: \\mapname\\m\\\n";
  const GameTables t = Analyze(init + "  0:01 J;0;5;Anna\n  0:02 Q;0;5;Anna\n  0:03 J;0;5;Other\n");
  EXPECT_EQ(t.game(1).Slot(1).JoinTime, "0:01");
  EXPECT_EQ(t.game(1).Slot(1).QuitTime, "0:02");
}

TEST(AnalyzeLog, QuitOfAnUnknownIdLandsInSlotZero) {
  const GameTables t = Analyze(
      "  0:00 InitGame: \\mapname\\m\\\n  0:01 J;0;5;Anna\n  0:02 Q;0;9;Ghost\n"
      "  0:03 Q;0;300;Far\n  0:04 Q;0;40000;TooFar\n");
  EXPECT_EQ(t.game(1).Slot(0).QuitTime, "0:03");
  EXPECT_EQ(t.game(1).Slot(1).QuitTime, "");
}

TEST(AnalyzeLog, ModdedKillLinesBookTheRightPlayers) {
  const GameTables t = Analyze(
      "  0:00 InitGame:\n"
      "  3:11 K;0;1;axis;Fig;0;3;allies;Tea;mg42_mp;90;MOD_HEAD_SHOT;head;1,2,3;4,5,6;-152.5;97.5;crouch;stand\n"
      "  3:12 K;0;3;allies;Tea;0;3;allies;Tea;none;90;MOD_SUICIDE;none;1,2,3;4,5,6;-152.5;97.5;crouch;stand\n");
  const Game& g = t.game(1);
  ASSERT_EQ(g.PlayerCount(), 2);
  EXPECT_EQ(g.Slot(1).SlotId, 3);  // the attacker's slot opens first
  EXPECT_EQ(g.Slot(2).SlotId, 1);
  EXPECT_EQ(g.Frags(1, 2), 1);
  EXPECT_EQ(g.Slot(1).Deaths, 1);  // the suicide
  EXPECT_EQ(g.Slot(2).Deaths, 1);
}

TEST(AnalyzeLog, SuicidesAndSelfKillsAreDeathsOnly) {
  const GameTables t = Analyze(LogBuilder()
                                   .Line("  0:00 InitGame:")
                                   .Join("  0:01", 1, "A")
                                   .Join("  0:01", 2, "B")
                                   .Kill("  1:00", 1, 1)
                                   .Kill("  1:00", 2, 1, "gun", "MOD_SUICIDE")
                                   .Kill("  1:00", 2, 1));
  const Game& g = t.game(1);
  EXPECT_EQ(g.Frags(1, 1), 0);
  EXPECT_EQ(g.Frags(1, 2), 1);
  EXPECT_EQ(g.Slot(1).Deaths, 1);
  EXPECT_EQ(g.Slot(2).Deaths, 2);
}

TEST(AnalyzeLog, GamesOpenAndClose) {
  const GameTables t = Analyze(
      "  0:00 J;0;1;Early\n"  // before any game: game 0
      "  1:00 InitGame: \\mapname\\a\\\n"
      "  1:01 J;0;1;A\n"
      "  1:02 J;0;2;B\n"
      "  1:03 Q;0;2;B\n"
      "  2:00 ShutdownGame:\n"
      "  2:01 J;0;3;AfterEnd\n"
      "  2:05 RestartGame:\n"
      "  3:00 InitGame: \\mapname\\b\\\n"
      "  3:01 J;0;1;A\n");
  ASSERT_EQ(t.GameCount, 2);
  EXPECT_EQ(t.game(0).PlayerCount(), 1);
  const Game& a = t.game(1);
  EXPECT_EQ(a.EndTime, "2:05");  // the second closing line wins
  ASSERT_EQ(a.PlayerCount(), 3);
  EXPECT_EQ(a.Slot(1).QuitTime, "2:00");
  EXPECT_EQ(a.Slot(2).QuitTime, "1:03");
  EXPECT_EQ(a.Slot(3).QuitTime, "2:05");
  const Game& b = t.game(2);
  EXPECT_EQ(b.EndTime, "");  // never closed
  EXPECT_EQ(b.Slot(1).QuitTime, "");
}

TEST(AnalyzeLog, LineEnds) {
  struct Case {
    const char* what;
    std::string text;
    int64_t games;
    int players;
  } cases[] = {
      {"empty text", "", 0, 0},
      {"no game line", "  0:00 J;0;1;A\n", 0, 0},
      {"last line without a line feed", "  0:00 InitGame:\n  0:01 J;0;1;A", 1, 1},
      {"CR LF line ends", "  0:00 InitGame:\r\n  0:01 J;0;1;A\r\n\r\n  0:02 J;0;2;B\r\n", 1, 2},
      {"a lone last character is not a line", "  0:00 InitGame:\nJ", 1, 0},
      {"a lone CR at the end", "  0:00 InitGame:\n\r", 1, 0},
      {"two-byte last line", "  0:00 InitGame:\n  0:01 InitGame:\nab", 2, 0},
      {"NUL bytes in a line", std::string("  0:00 InitGame:\n  0:01 J;0;1;A\0B\n", 32), 1, 1},
  };
  for (const auto& c : cases) {
    const GameTables t = Analyze(c.text);
    EXPECT_EQ(t.GameCount, c.games) << c.what;
    EXPECT_EQ(t.game(1).PlayerCount(), c.players) << c.what;
  }
  const GameTables crlf = Analyze("  0:00 InitGame:\r\n  0:01 J;0;1;^1A^7nna\r\n");
  EXPECT_EQ(crlf.game(1).Slot(1).PlayerName, "^1A^7nna");  // the CR belongs to the line end
  const GameTables unterminated = Analyze("  0:00 InitGame:\r\n  0:01 J;0;1;Anna\r");
  EXPECT_EQ(unterminated.game(1).Slot(1).PlayerName, "Anna");
  const GameTables inside = Analyze("  0:00 InitGame:\n  0:01 J;0;1;An\rna\r\r\n");
  EXPECT_EQ(inside.game(1).Slot(1).PlayerName, "An\rna\r");  // only the CR before the line feed goes
}

TEST(AnalyzeLog, NoFixedLimits) {
  LogBuilder log;
  for (int i = 0; i < 1500; ++i) log.Init("  0:00", "m");
  for (int id = 0; id < 256; ++id) log.Join("  0:01", id, "P");
  for (int i = 0; i < 40000; ++i) log.Kill("  1:00", 0, 255);
  const GameTables t = Analyze(log);
  EXPECT_EQ(t.GameCount, 1500);
  const Game& g = t.game(1500);
  ASSERT_EQ(g.PlayerCount(), 256);
  EXPECT_EQ(g.Slot(256).SlotId, 255);
  EXPECT_EQ(g.Frags(256, 1), 40000);  // past the old 16-bit counters
  EXPECT_EQ(g.Slot(1).Deaths, 40000);
  EXPECT_EQ(t.GetPCzID(1500, 255), 256);
}

TEST(AnalyzeLog, ProgressMovesForwardAndCanStop) {
  std::string log;
  while (log.size() < 300 * 1024) log += kArena;
  const auto L = static_cast<int64_t>(log.size());
  std::vector<int64_t> positions;
  GameTables t;
  EXPECT_TRUE(AnalyzeLog(t, log, L, [&](int64_t pos, int64_t length) {
    EXPECT_EQ(length, L);
    positions.push_back(pos);
    return true;
  }));
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(positions.front(), 1);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_LT(positions.back(), L);

  GameTables stopped;
  int calls = 0;
  EXPECT_FALSE(AnalyzeLog(stopped, log, L, [&](int64_t, int64_t) { return ++calls < 3; }));
  EXPECT_GT(stopped.GameCount, 0);
  EXPECT_LT(stopped.GameCount, t.GameCount);  // stopped part of the way
}

TEST(AnalyzeLog, ASecondPassStartsFromEmptyTables) {
  GameTables t;
  AnalyzeLog(t, kArena, static_cast<int64_t>(kArena.size()));
  const std::string_view other = "  0:00 InitGame: \\mapname\\other\\\n";
  AnalyzeLog(t, other, static_cast<int64_t>(other.size()));
  EXPECT_EQ(t.GameCount, 1);
  EXPECT_EQ(t.game(1).MapName, "other");
  EXPECT_EQ(t.game(1).PlayerCount(), 0);
}

}  // namespace
}  // namespace fragtally
