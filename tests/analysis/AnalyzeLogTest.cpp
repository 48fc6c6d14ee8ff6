/*
 * Tests the log analysis pass: each test feeds a server log as text to AnalyzeLog, or to the
 * Analyze helper below, and checks the GameTables it fills. That covers games, player slots,
 * names, frags, deaths and result lines. Logs are written inline or with test::LogBuilder, whose
 * Kill takes the victim's id before the attacker's, as the cases' expectations show. Most tests
 * run a table of cases through one loop and tag every failure with the case's description. Games
 * and slots are numbered from 1; game 0 and slot 0 collect what falls outside any game or slot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AnalyzeLog.h"
#include "TestLogs.h"
#include "TextHelpers.h"

namespace fragtally {
namespace {

// The worked example: two players, a rifle kill, a fall and a suicide.
constexpr std::string_view kArena = test::kWorkedExample;

// Runs one complete pass with the text's full size as the length and no progress callback, so
// every line is read.
GameTables Analyze(std::string_view text) {
  GameTables t;
  AnalyzeLog(t, text, static_cast<int64_t>(text.size()));
  return t;
}

using test::LogBuilder;

// Slots open in order of first appearance, not by id: id 5 becomes slot 1 and id 2 slot 2.
// Frags(a, v) counts slot a's kills of slot v.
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
  // Slot 2's quit time equals the game's end time: a closing line fills in a quit time that is
  // still unset, as GamesOpenAndClose also checks.
  EXPECT_EQ(g.Slot(1).QuitTime, "7:40");
  EXPECT_EQ(g.Slot(2).QuitTime, "9:55");
}

// Slot lookups take a game number and a player id and answer with that game's slot index, or
// kNoSlot.
TEST(AnalyzeLog, SlotLookupsArePerGame) {
  const GameTables t = Analyze(
      "  0:00 InitGame: \\mapname\\a\\\n"
      "  0:01 ShutdownGame:\n"
      "  0:02 InitGame: \\mapname\\b\\\n"
      "  0:03 J;0;5;Anna\n"
      "  0:04 InitGame: \\mapname\\c\\\n");
  // Only game 2 saw the join of id 5, so only it has a slot for it.
  EXPECT_EQ(t.GetPCzID(2, 5), 1);
  EXPECT_EQ(t.GetPCzID(3, 5), kNoSlot);
  EXPECT_EQ(t.GetPCzID(1, 5), kNoSlot);  // a game with no players
  // Ids outside 0 to 255, above or below, find no slot even in a game that has players.
  EXPECT_EQ(t.GetPCzID(2, 300), kNoSlot);
  EXPECT_EQ(t.GetPCzID(2, -1), kNoSlot);
  // ExistujeHracID takes no game number: after the pass it looks at the last game opened, which
  // has no players here.
  EXPECT_EQ(t.ExistujeHracID(5), kNoSlot);  // the game being analysed is 3
}

// Each case is a log appended to a game-opening line; the checks read game 1.
struct PassCase {
  const char* what;
  std::string lines;
  int players;
  // Indexed by slot - 1; its size must be at least players.
  std::vector<int64_t> deaths;  // per slot
  std::vector<std::string> names;
};

TEST(AnalyzeLog, BooksJoinQuitAndKillLines) {
  const std::string init = "  0:00 InitGame: \\mapname\\m\\\n";
  // From these cases, a kill line's third field is the victim's id and its seventh the attacker's,
  // so a semicolon in a name or appended fields do not move them. Ids are rounded half to even, so
  // 4.5 reads 4 and 5.5 reads 6, giving two slots. A line of ten fields is too short to book.
  const PassCase cases[] = {
      {"a join of another name takes the id over",
       "  0:01 J;0;5;Anna\n  0:02 Q;0;5;Anna\n  0:03 J;0;5;Other\n",
       2,
       {0, 0},
       {"Anna", "Other"}},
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
    // ASSERT ends the whole test on a count mismatch, which also keeps the loop below from
    // indexing past the expected vectors.
    ASSERT_EQ(g.PlayerCount(), c.players) << c.what;
    for (int s = 1; s <= c.players; ++s) {
      EXPECT_EQ(g.Slot(s).Deaths, c.deaths[static_cast<size_t>(s - 1)]) << c.what << " slot " << s;
      EXPECT_EQ(g.Slot(s).PlayerName, c.names[static_cast<size_t>(s - 1)]) << c.what << " slot " << s;
    }
  }
}

// A slot is a player session: a freed id goes to the next player who
// connects, and a player who quits may come back.
TEST(AnalyzeLog, PlayerSessions) {
  // One expected slot: its id, name, join and quit times, and deaths.
  struct Slot {
    int id;
    std::string name, join, quit;
    int64_t deaths;
  };
  // A case gives the log after the opening line, the slots it should open in order, and every frag
  // it should book.
  struct Case {
    const char* what;
    std::string lines;
    std::vector<Slot> slots;
    std::vector<std::pair<int, int>> frags;  // attacker slot, victim slot: one kill each
  } cases[] = {
      {"another name takes the id over: a new slot, and the id's lines go to it",
       LogBuilder()
           .Join("  0:01", 5, "Anna")
           .Join("  0:01", 6, "Bert")
           .Kill("  0:02", 6, 5)
           .Quit("  0:03", 5, "Anna")
           .Join("  0:04", 5, "Cleo")
           .Kill("  0:05", 6, 5)
           .Kill("  0:06", 5, 6)
           .Quit("  0:07", 5, "Cleo")
           .Shutdown("  0:09"),
       {{5, "Anna", "0:01", "0:03", 0}, {6, "Bert", "0:01", "0:09", 2}, {5, "Cleo", "0:04", "0:07", 1}},
       {{1, 2}, {3, 2}, {2, 3}}},
      {"a takeover without a quit line in between",
       LogBuilder().Join("  0:01", 5, "Anna").Join("  0:02", 5, "Cleo").Shutdown("  0:09"),
       {{5, "Anna", "0:01", "0:09", 0}, {5, "Cleo", "0:02", "0:09", 0}},
       {}},
      {"back after a quit under the same name: the quit time is unset, the join time stays",
       LogBuilder()
           .Join("  0:01", 5, "Anna")
           .Quit("  0:02", 5, "Anna")
           .Join("  0:03", 5, "Anna")
           .Kill("  0:04", 5, -1, "none", "MOD_FALLING"),
       {{5, "Anna", "0:01", "", 1}},
       {}},
      {"back after a quit, then the game's end sets the quit time",
       LogBuilder().Join("  0:01", 5, "Anna").Quit("  0:02", 5, "Anna").Join("  0:03", 5, "Anna").Shutdown("  0:09"),
       {{5, "Anna", "0:01", "0:09", 0}},
       {}},
      {"a second join of a player still present changes nothing",
       LogBuilder().Join("  0:01", 5, "Anna").Join("  0:02", 5, "Anna").Quit("  0:03", 5, "Anna"),
       {{5, "Anna", "0:01", "0:03", 0}},
       {}},
      {"a join after a kill line keeps the nameless slot",
       LogBuilder().Kill("  0:01", 5, 6).Join("  0:02", 5, "Late").Quit("  0:03", 5, "Late"),
       {{6, "", "", "", 0}, {5, "", "", "0:03", 1}},
       {{1, 2}}},
      {"names compare byte for byte",
       LogBuilder().Join("  0:01", 5, "Anna").Join("  0:02", 5, "^1Anna"),
       {{5, "Anna", "0:01", "", 0}, {5, "^1Anna", "0:02", "", 0}},
       {}},
      {"a kill line never opens a second slot for an id",
       LogBuilder().Join("  0:01", 5, "Anna").Quit("  0:02", 5, "Anna").Kill("  0:03", 5, 5, "gun", "MOD_SUICIDE"),
       {{5, "Anna", "0:01", "0:02", 1}},
       {}},
  };
  for (const Case& c : cases) {
    // The opening line sets map "m"; each case's own lines begin at 0:01 or later.
    const GameTables t = Analyze("  0:00 InitGame: \\mapname\\m\\\n" + std::string(c.lines));
    const Game& g = t.game(1);
    ASSERT_EQ(g.PlayerCount(), static_cast<int>(c.slots.size())) << c.what;
    for (int s = 1; s <= g.PlayerCount(); ++s) {
      const Slot& want = c.slots[static_cast<size_t>(s - 1)];
      const PlayerSlot& got = g.Slot(s);
      EXPECT_EQ(got.SlotId, want.id) << c.what << " slot " << s;
      EXPECT_EQ(got.PlayerName, want.name) << c.what << " slot " << s;
      EXPECT_EQ(got.JoinTime, want.join) << c.what << " slot " << s;
      EXPECT_EQ(got.QuitTime, want.quit) << c.what << " slot " << s;
      EXPECT_EQ(got.Deaths, want.deaths) << c.what << " slot " << s;
    }
    // Adding up all cell tallies and comparing the sum with the listed kills shows that no extra
    // frag was booked anywhere else.
    int64_t frags = 0;
    for (const auto& [a, v] : c.frags) EXPECT_EQ(g.Frags(a, v), 1) << c.what << " " << a << " -> " << v;
    for (const CellTally& cell : g.CellTallies()) frags += cell.count;
    EXPECT_EQ(frags, static_cast<int64_t>(c.frags.size())) << c.what;
  }
  // Lookups find the newest slot of an id.
  const GameTables t = Analyze(LogBuilder().Init("  0:00", "m").Join("  0:01", 5, "Anna").Join("  0:02", 5, "Cleo"));
  EXPECT_EQ(t.GetPCzID(1, 5), 2);
  EXPECT_EQ(t.ExistujeHracID(5), 2);
}

// Players rename during a game; kill and quit lines carry the name of the
// moment.
TEST(AnalyzeLog, NamesASlotUsed) {
  // names lists the distinct names a slot used, in order of first use; last is the index of the
  // name it used most recently.
  struct Case {
    const char* what;
    std::string lines;
    std::vector<std::vector<std::string>> names;  // per slot
    std::vector<size_t> last;
  } cases[] = {
      {"renames in kill lines, as attacker and victim",
       "  0:01 J;0;1;Sergy(UKR)\n  0:01 J;0;2;Bert\n"
       "  0:02 K;0;2;axis;Bert;0;1;allies;Vandal;gun;30;MOD_RIFLE;head\n"
       "  0:03 K;0;1;allies;Vandal;0;2;axis;Bert2;gun;30;MOD_RIFLE;head\n",
       {{"Sergy(UKR)", "Vandal"}, {"Bert", "Bert2"}},
       {1, 1}},
      {"colour codes are removed and names compared without them",
       "  0:01 J;0;1;^1Anna\n  0:02 K;0;1;axis;Anna;0;1;axis;^2An^3na;gun;30;MOD_SUICIDE;none\n"
       "  0:03 Q;0;1;^4Ann\n",
       {{"Anna", "Ann"}},
       {1}},
      {"back to an earlier name", "  0:01 J;0;1;A\n  0:02 Q;0;1;B\n  0:03 J;0;1;A\n", {{"A", "B"}}, {0}},
      // Names are compared a few bytes at a time, the long ones otherwise,
      // and the last line's with fewer bytes after it than one of them.
      {"names of 32 bytes and more that differ in their last byte",
       "  0:01 J;0;1;" + std::string(32, 'a') + "\n  0:02 Q;0;1;" + std::string(31, 'a') + "b\n  0:03 Q;0;1;" +
           std::string(40, 'a') + "\n  0:04 Q;0;1;" + std::string(39, 'a') + "b\n  0:05 Q;0;1;" + std::string(32, 'a') +
           "\n",
       {{std::string(32, 'a'), std::string(31, 'a') + "b", std::string(40, 'a'), std::string(39, 'a') + "b"}},
       {0}},
      {"a slot a kill line opened starts with the name that line gives",
       "  0:02 K;0;2;axis;Vic;0;1;allies;Att;gun;30;MOD_RIFLE;head\n",
       {{"Att"}, {"Vic"}},
       {0, 0}},
      {"a kill by the world names no one",
       "  0:02 K;0;2;axis;Vic;0;-1;world;;none;30;MOD_FALLING;none\n",
       {{"Vic"}},
       {0}},
  };
  // In the long-name case the slot runs through four different names and ends on the first one
  // again, so last is 0. A difference only in the final byte must still count as a new name.
  for (const Case& c : cases) {
    // The opening line here is bare of settings; only the slots' names matter.
    const GameTables t = Analyze("  0:00 InitGame:\n" + c.lines);
    const Game& g = t.game(1);
    ASSERT_EQ(g.PlayerCount(), static_cast<int>(c.names.size())) << c.what;
    for (int s = 1; s <= g.PlayerCount(); ++s) {
      EXPECT_EQ(g.Names(s).names, c.names[static_cast<size_t>(s - 1)]) << c.what << " slot " << s;
      EXPECT_EQ(g.Names(s).last, c.last[static_cast<size_t>(s - 1)]) << c.what << " slot " << s;
    }
  }
}

// A result line's second field is the side, and the name starts after the third field. A line too
// short to have a name field adds nothing.
TEST(AnalyzeLog, ResultLines) {
  const GameTables t = Analyze(
      "  0:00 InitGame:\n"
      " 30:00 W;allies;724577;forcie\n"
      " 30:00 W;allies;1234;^1Van;dal\n"
      " 30:00 L;axis;99;Bert\n"
      " 30:00 W;;55\n"                                 // too short: no name field
      " 30:00 L;axis;4;Jaymz;6;jpt-Lou Cenas;7;A;b\n"  // a side on one line; the last name holds a ";"
      " 30:00 ShutdownGame:\n"
      "  0:00 InitGame:\n"
      "  9:00 W;;1;Solo\n");
  ASSERT_EQ(t.GameCount, 2);
  const Game& a = t.game(1);
  ASSERT_EQ(a.Winners.size(), 2u);
  EXPECT_EQ(a.Winners[0].team, "allies");
  EXPECT_EQ(a.Winners[0].name, "forcie");
  EXPECT_EQ(a.Winners[1].name, "^1Van;dal");  // all after the third field
  // The second L line adds three losers: the team check on Losers[1] and the last name, which
  // keeps its semicolon, come from it.
  ASSERT_EQ(a.Losers.size(), 4u);
  EXPECT_EQ(a.Losers[0].team, "axis");
  EXPECT_EQ(a.Losers[0].name, "Bert");
  EXPECT_EQ(a.Losers[1].team, "axis");
  EXPECT_EQ(a.Losers[1].name, "Jaymz");
  EXPECT_EQ(a.Losers[2].name, "jpt-Lou Cenas");
  EXPECT_EQ(a.Losers[3].name, "A;b");
  // Game 2 is never closed and its W line has an empty side; the winner is still booked with team
  // "".
  ASSERT_EQ(t.game(2).Winners.size(), 1u);
  EXPECT_EQ(t.game(2).Winners[0].team, "");
  EXPECT_EQ(t.game(2).Winners[0].name, "Solo");
}

// Later server versions: a bare opening line, the opening line twice, and
// time stamps in seconds since 1970.
TEST(AnalyzeLog, OpeningLinesOfLaterServers) {
  // Each case lists the map of every game the log opens; an empty list means no game was opened.
  struct Case {
    const char* what;
    std::string log;
    std::vector<std::string> maps;  // per game
  } cases[] = {
      {"a bare opening line", "  0:00 InitGame\n  0:01 J;0;1;A\n  5:00 InitGame   \n", {"", ""}},
      {"not bare: more after the word", "  0:00 InitGame x\n  0:00 InitGamex\n", {}},
      {"the repeat at the same time stamp opens nothing and fills in the names",
       "  0:00 InitGame: \\mapname\\a\\\n  0:00 InitGame: \\g_gametype\\dm\\mapname\\b\\\n",
       {"b"}},
      {"a repeat with no settings keeps the first line's", "  0:00 InitGame: \\mapname\\a\\\n  0:00 InitGame\n", {"a"}},
      {"a separator line between them carries no event",
       "  0:00 InitGame: \\mapname\\a\\\n  0:00 ------\n\n  0:00 InitGame: \\mapname\\b\\\n",
       {"b"}},
      {"another time stamp opens a game",
       "  0:00 InitGame: \\mapname\\a\\\n  0:01 InitGame: \\mapname\\b\\\n",
       {"a", "b"}},
      {"any event between them opens a game",
       "  0:00 InitGame: \\mapname\\a\\\n  0:00 say;hello\n  0:00 InitGame: \\mapname\\b\\\n",
       {"a", "b"}},
      {"a third line at the stamp follows the repeat, an event: it opens a game",
       "  0:00 InitGame: \\mapname\\a\\\n  0:00 InitGame: \\mapname\\b\\\n"
       "  0:00 InitGame: \\mapname\\c\\\n",
       {"b", "c"}},
      {"time stamps in seconds",
       "1708920315 InitGame: \\mapname\\a\\\n1708920315 InitGame: \\mapname\\a\\\n"
       "1708920316 J;0;1;A\n1708921215 ShutdownGame:\n",
       {"a"}},
  };
  // A mismatch in the game count stops the test before the maps are read.
  for (const Case& c : cases) {
    const GameTables t = Analyze(c.log);
    ASSERT_EQ(t.GameCount, static_cast<int64_t>(c.maps.size())) << c.what;
    for (size_t g = 0; g < c.maps.size(); ++g)
      EXPECT_EQ(t.game(static_cast<int64_t>(g) + 1).MapName, c.maps[g]) << c.what;
  }
  // cases[8] is the seconds case, so reordering the cases above changes what these checks read.
  const GameTables seconds = Analyze(cases[8].log);
  EXPECT_EQ(seconds.game(1).StartTime, "1708920315");
  // End minus start: 1708921215 - 1708920315 = 900 seconds.
  EXPECT_EQ(SecondsBetween(seconds.game(1).StartTime, seconds.game(1).EndTime), 900);
  // The join at 1708920316 and the quit time set by the closing line at 1708921215 are 899 seconds
  // apart.
  EXPECT_EQ(SecondsBetween(seconds.game(1).Slot(1).JoinTime, seconds.game(1).Slot(1).QuitTime), 899);
}

// OutOfRangeIdLines counts lines, not ids: a kill line with both ids out of range counts once.
// Only -1 is accepted below 0, and only for a kill line's victim id, while J lines count for any
// id outside 0 to 255. Quit lines are never counted, and neither are lines too short to reach an
// id.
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
  // The count accumulates over all games of one pass, as the last case's 2 shows.
  for (const auto& c : cases) {
    EXPECT_EQ(Analyze(init + c.lines).OutOfRangeIdLines, c.counted) << c.what;
  }
  GameTables t = Analyze(init + LogBuilder().Join("  0:01", 256, "A").str());
  // Building a LogAnalyzer over tables that already hold a count sets that count back to 0.
  LogAnalyzer again(t);
  EXPECT_EQ(t.OutOfRangeIdLines, 0) << "a new pass starts from none";
}

// Another name on id 5 opens a new slot, and the first slot keeps its own join and quit times.
TEST(AnalyzeLog, ASecondJoinKeepsTimesOfTheFirst) {
  const std::string init = "  0:00 InitGame: \\mapname\\m\\\n";
  const GameTables t = Analyze(init + "  0:01 J;0;5;Anna\n  0:02 Q;0;5;Anna\n  0:03 J;0;5;Other\n");
  EXPECT_EQ(t.game(1).Slot(1).JoinTime, "0:01");
  EXPECT_EQ(t.game(1).Slot(1).QuitTime, "0:02");
}

// Quits of ids without a slot go to slot 0. The latest of them, id 300 at 0:03, is kept there; the
// line with id 40000 leaves it unchanged, and Anna's slot gets no quit time.
TEST(AnalyzeLog, QuitOfAnUnknownIdLandsInSlotZero) {
  const GameTables t = Analyze(
      "  0:00 InitGame: \\mapname\\m\\\n  0:01 J;0;5;Anna\n  0:02 Q;0;9;Ghost\n"
      "  0:03 Q;0;300;Far\n  0:04 Q;0;40000;TooFar\n");
  EXPECT_EQ(t.game(1).Slot(0).QuitTime, "0:03");
  EXPECT_EQ(t.game(1).Slot(1).QuitTime, "");
}

// The first line has 19 fields. The victim is id 1 and the attacker id 3, so the attacker's slot
// opens first.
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
  // The second line kills id 3 by id 3, which is one death for slot 1 and no frag.
  EXPECT_EQ(g.Slot(1).Deaths, 1);  // the suicide
  EXPECT_EQ(g.Slot(2).Deaths, 1);
}

// Kill(1, 1) is a self-kill: a death for slot 1. The MOD_SUICIDE line names attacker 1 yet only
// adds a death to slot 2. Only the last line is a frag, so Frags(1, 2) = 1 and slot 2 has 2
// deaths.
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

// A join before any opening line is booked in game 0. A join after ShutdownGame still goes to game
// 1, and RestartGame also closes it.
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
  // Shutdown at 2:00 filled in slot 1's unset quit time. Slot 2 had quit at 1:03 and keeps that,
  // and slot 3 joined after it and was closed by the restart at 2:05.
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
  // game(1) is read even when no game was opened, and zero players are expected there.
  for (const auto& c : cases) {
    const GameTables t = Analyze(c.text);
    EXPECT_EQ(t.GameCount, c.games) << c.what;
    EXPECT_EQ(t.game(1).PlayerCount(), c.players) << c.what;
  }
  // With CR LF line ends, the CR is removed before the name is read.
  const GameTables crlf = Analyze("  0:00 InitGame:\r\n  0:01 J;0;1;^1A^7nna\r\n");
  EXPECT_EQ(crlf.game(1).Slot(1).PlayerName, "^1A^7nna");  // the CR belongs to the line end
  // A CR at the very end of the text is also dropped from the last line.
  const GameTables unterminated = Analyze("  0:00 InitGame:\r\n  0:01 J;0;1;Anna\r");
  EXPECT_EQ(unterminated.game(1).Slot(1).PlayerName, "Anna");
  // A CR elsewhere in a line stays; only one CR directly before the line feed is removed.
  const GameTables inside = Analyze("  0:00 InitGame:\n  0:01 J;0;1;An\rna\r\r\n");
  EXPECT_EQ(inside.game(1).Slot(1).PlayerName, "An\rna\r");  // only the CR before the line feed goes
}

TEST(AnalyzeLog, NoFixedLimits) {
  LogBuilder log;
  // LogBuilder appends in call order, so all 256 joins and 40000 kills fall into the last of the
  // 1500 games.
  for (int i = 0; i < 1500; ++i) log.Init(" " + std::to_string(i) + ":00", "m");
  for (int id = 0; id < 256; ++id) log.Join("  0:01", id, "P");
  // Victim id 0 is slot 1 and attacker id 255 is slot 256, hence Frags(256, 1) and slot 1's
  // deaths.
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
  // The callback gets the position reached and the whole length; returning true lets the pass go
  // on, and AnalyzeLog then returns true.
  EXPECT_TRUE(AnalyzeLog(t, log, L, [&](int64_t pos, int64_t length) {
    EXPECT_EQ(length, L);
    positions.push_back(pos);
    return true;
  }));
  ASSERT_GE(positions.size(), 3u);
  // The first report is at position 1, the reports never go back, and none reaches the end of the
  // log.
  EXPECT_EQ(positions.front(), 1);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_LT(positions.back(), L);

  GameTables stopped;
  int calls = 0;
  // The callback returns true twice and false on its third call. AnalyzeLog then returns false and
  // keeps the games booked so far.
  EXPECT_FALSE(AnalyzeLog(stopped, log, L, [&](int64_t, int64_t) { return ++calls < 3; }));
  EXPECT_GT(stopped.GameCount, 0);
  EXPECT_LT(stopped.GameCount, t.GameCount);  // stopped part of the way
}

// A second AnalyzeLog on the same tables drops the first pass's games and slots instead of adding
// to them.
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
