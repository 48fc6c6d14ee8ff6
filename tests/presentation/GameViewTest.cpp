/*
 * Checks the texts the window shows for a game. Each test analyses a built or sample log, computes
 * one game's results with ComputeGameResults and turns them into a GameView with GameViewOf. The
 * view's header strings, navigation flags and per-player rows are then compared with literal
 * expectations. The separator passed to GameViewOf decides how the fpm figure is written, so
 * RowTexts checks both '.' and ','.
 */
#include <gtest/gtest.h>

#include <string>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "GameView.h"
#include "TestLogs.h"

namespace fragtally {
namespace {

using test::LogBuilder;

// Reads the whole log in one call, giving its length as the total size, and returns the filled
// tables; the tests then look at game 1 unless a case names another.
GameTables Analyze(std::string_view text) {
  GameTables t;
  AnalyzeLog(t, text, static_cast<int64_t>(text.size()));
  return t;
}

TEST(GameView, WorkedExampleAsTheWindowShowsIt) {
  // With a colour code in Bert's name, which the window leaves out.
  std::string log(test::kWorkedExample);
  // The searched text is 13 characters long, so exactly that field is replaced, and the ^1 code
  // lands right before the name.
  log.replace(log.find("J;c41d;2;Bert"), 13, "J;c41d;2;^1Bert");
  GameTables t = Analyze(log);
  const GameResults r = ComputeGameResults(t, 1);
  // The header's values without their captions, as the site and the
  // clipboard show them after captions of their own.
  EXPECT_EQ(GameInfoText(r), "Arena (Team Deathmatch)");
  EXPECT_EQ(TimeText(r), "00:06:48 (3:07~9:55)");

  const GameView v = GameViewOf(r, '.');
  EXPECT_EQ(v.game_info, "GAME: Arena (Team Deathmatch)");
  EXPECT_EQ(v.map_name, "harbor");
  EXPECT_EQ(v.players, "2");
  EXPECT_EQ(v.time, "00:06:48 (3:07~9:55)");
  EXPECT_EQ(v.games, "Games in log: 1/1");
  EXPECT_TRUE(v.show_table);
  ASSERT_EQ(v.rows.size(), 2u);
  const RowView& anna = v.rows[0];
  EXPECT_EQ(anna.name, " 01 Anna");
  // Anna played from 3:09 to 7:40, so her tooltip shows 4 min 31 s as 00:04:31.
  EXPECT_EQ(anna.tooltip, "3:09 ~ 7:40 (00:04:31)");
  EXPECT_EQ(anna.kills, "");
  EXPECT_EQ(anna.deaths, "2");
  // No kills and two deaths give a score of -2; an empty string, not "0", stands for zero kills,
  // and a negative score takes the red colour.
  EXPECT_EQ(anna.score, "-2");
  EXPECT_STREQ(anna.score_colour, "#C00000");
  EXPECT_EQ(anna.fpm, "0.00");
  const RowView& bert = v.rows[1];
  EXPECT_EQ(bert.name, " 02 Bert");
  EXPECT_EQ(bert.kills, "1");
  EXPECT_EQ(bert.score, "0");
  EXPECT_STREQ(bert.score_colour, "#004040");
  EXPECT_EQ(bert.fpm, "0.15");  // 1 kill in 405 s
  // The row has 32 cells, one per player slot, however many players there are; cell 0 holds Bert's
  // kills of the first row's player, Anna.
  ASSERT_EQ(bert.cells.size(), 32u);
  EXPECT_EQ(bert.cells[0], "1");
  EXPECT_EQ(bert.cells[1], "");
}

// The game type is matched case-sensitively: "sd" names Search and Destroy, while "SD" leaves the
// parentheses empty. With no players, or more than 32, the table is hidden and no rows are made.
// An empty end time turns the length into --:--:-- and leaves the range open.
TEST(GameView, HeaderCaptions) {
  struct Case {
    std::string log;
    std::string gameInfo;
    std::string players;
    std::string time;
    bool table;
    size_t rows;
  } cases[] = {
      {LogBuilder().Game({.type = "sd", .players = 1}), "GAME: Arena (Search and Destroy)", "1", "00:06:48 (3:07~9:55)",
       true, 1},
      {LogBuilder().Game({.type = "SD", .players = 1}), "GAME: Arena ()", "1", "00:06:48 (3:07~9:55)", true, 1},
      {LogBuilder().Game({.type = "koth"}), "GAME: Arena ()", "No players...", "00:06:48 (3:07~9:55)", false, 0},
      {LogBuilder().Game({.type = "dm", .players = 32}), "GAME: Arena (Deathmatch)", "32", "00:06:48 (3:07~9:55)", true,
       32},
      {LogBuilder().Game({.type = "ctf", .players = 33}), "GAME: Arena (Capture the Flag)",
       "Too many players... (33>32)", "00:06:48 (3:07~9:55)", false, 0},
      {LogBuilder().Game({.type = "tdm", .players = 1, .end = ""}), "GAME: Arena (Team Deathmatch)", "1",
       "--:--:-- (3:07~)", true, 1},
  };
  for (const auto& c : cases) {
    GameTables t = Analyze(c.log);
    const GameView v = GameViewOf(ComputeGameResults(t, 1), '.');
    EXPECT_EQ(v.game_info, c.gameInfo) << c.log;
    EXPECT_EQ(v.players, c.players) << c.log;
    EXPECT_EQ(v.time, c.time) << c.log;
    EXPECT_EQ(v.show_table, c.table) << c.log;
    EXPECT_EQ(v.rows.size(), c.rows) << c.log;
  }
}

// Previous shows only past game 1 and next only before the last game; the games line reads
// position/count.
TEST(GameView, NavigationFollowsThePosition) {
  LogBuilder five;
  for (int i = 0; i < 5; ++i) five.Game({.type = "dm", .players = 1});
  GameTables one = Analyze(LogBuilder().Game({.type = "dm", .players = 1}));
  GameTables t = Analyze(five);
  struct Case {
    GameTables* tables;
    int64_t g;
    bool previous, next;
    const char* games;
  } cases[] = {
      {&one, 1, false, false, "Games in log: 1/1"},
      {&t, 1, false, true, "Games in log: 1/5"},
      {&t, 3, true, true, "Games in log: 3/5"},
      {&t, 5, true, false, "Games in log: 5/5"},
  };
  for (const auto& c : cases) {
    const GameView v = GameViewOf(ComputeGameResults(*c.tables, c.g), '.');
    EXPECT_EQ(v.show_previous, c.previous) << c.games;
    EXPECT_EQ(v.show_next, c.next) << c.games;
    EXPECT_EQ(v.games, c.games);
  }
}

// Even with no game analysed, game 1 can still be computed: its fields are empty, the count in the
// games line is 0 and the length is unknown.
TEST(GameView, ALogWithoutGamesShowsAnEmptyGameOne) {
  GameTables t = Analyze("");
  const GameResults r = ComputeGameResults(t, 1);
  const GameView v = GameViewOf(r, '.');
  EXPECT_EQ(v.game_info, "GAME:  ()");
  EXPECT_EQ(v.players, "No players...");
  EXPECT_EQ(v.time, "--:--:-- (~)");
  EXPECT_EQ(v.games, "Games in log: 1/0");
  EXPECT_FALSE(v.show_previous);
  EXPECT_FALSE(v.show_next);
  EXPECT_EQ(r.length, std::nullopt);
}

// Each case adds lines for player 1 after a dm game start on map m, and the row is read once with
// each separator.
TEST(GameView, RowTexts) {
  const std::string init = "  0:00 InitGame: \\g_gametype\\dm\\mapname\\m\\\n";
  struct Case {
    const char* what;
    std::string lines;
    std::string tooltip, kills, deaths, score, colour;
    std::string fpmPoint, fpmComma;  // with '.' and with ',' as the decimal separator
  } cases[] = {
      {"no kills, no deaths", LogBuilder().Join("  0:00", 1, "A").Quit("  5:00", 1, "A"), "0:00 ~ 5:00 (00:05:00)", "",
       "", "0", "#004040", "0.00", "0,00"},
      {"joined and quit at once", LogBuilder().Join("  0:00", 1, "A").Kill("  1:00", 2, 1).Quit("  0:00", 1, "A"),
       "0:00 ~ 0:00 (00:00:00)", "1", "", "+1", "#008000", "0,00", "0,00"},
      {"slot opened by a kill line, game never closed", LogBuilder().Kill("  1:00", 2, 1), " ~  (--:--:--)", "1", "",
       "+1", "#008000", "", ""},
      {"negative play time", LogBuilder().Join("  5:00", 1, "A").Kill("  1:00", 2, 1).Quit("  4:00", 1, "A"),
       "5:00 ~ 4:00 (00:00:-60)", "1", "", "+1", "#008000", "-1.00", "-1,00"},
  };
  // In the negative case play runs from 5:00 back to 4:00, that is -60 s, so one kill gives -1.00.
  // With no join or quit the tooltip's times and the fpm stay empty.
  for (const auto& c : cases) {
    GameTables t = Analyze(init + c.lines);
    for (const char separator : {'.', ','}) {
      const GameView v = GameViewOf(ComputeGameResults(t, 1), separator);
      ASSERT_FALSE(v.rows.empty()) << c.what;
      const RowView& row = v.rows[0];
      EXPECT_EQ(row.tooltip, c.tooltip) << c.what;
      EXPECT_EQ(row.kills, c.kills) << c.what;
      EXPECT_EQ(row.deaths, c.deaths) << c.what;
      EXPECT_EQ(row.score, c.score) << c.what;
      EXPECT_EQ(row.score_colour, c.colour) << c.what;
      EXPECT_EQ(row.fpm, separator == '.' ? c.fpmPoint : c.fpmComma) << c.what << ", separator " << separator;
    }
  }
}

TEST(GameView, SelfKillsSuicidesAndFallsShowNowhereInTheMatrix) {
  // Ten kills of B and four of C in five minutes; A also kills himself
  // twice, B's suicide names A, and C falls: deaths, but no frag of anyone.
  LogBuilder log;
  log.Line("  0:00 InitGame: \\g_gametype\\dm\\mapname\\m\\")
      .Join("  0:00", 1, "A")
      .Join("  0:00", 2, "B")
      .Join("  0:00", 3, "C");
  for (int i = 0; i < 10; ++i) log.Kill("  1:00", 2, 1);
  for (int i = 0; i < 4; ++i) log.Kill("  1:00", 3, 1);
  log.Kill("  2:00", 1, 1, "grenade", "MOD_GRENADE_SPLASH")
      .Kill("  2:01", 1, 1)
      .Kill("  2:02", 2, 1, "grenade", "MOD_SUICIDE")
      .Kill("  2:03", 3, -1, "none", "MOD_FALLING", "none")
      .Shutdown("  5:00");
  GameTables t = Analyze(log);
  const GameView v = GameViewOf(ComputeGameResults(t, 1), '.');
  ASSERT_EQ(v.rows.size(), 3u);
  const RowView& a = v.rows[0];
  // A's 14 kills less the two deaths from his self-kills give +12, and 14 kills in five minutes
  // give 2.80.
  EXPECT_EQ(a.kills, "14");
  EXPECT_EQ(a.deaths, "2");
  EXPECT_EQ(a.score, "+12");
  EXPECT_EQ(a.fpm, "2.80");
  // Cells are indexed by victim slot: A's own cell stays empty despite his self-kills, and B's
  // suicide naming A adds nothing to A's row.
  EXPECT_EQ(a.cells[0], "");
  EXPECT_EQ(a.cells[1], "10");
  EXPECT_EQ(a.cells[2], "4");
  const RowView& b = v.rows[1];
  EXPECT_EQ(b.kills, "");
  // B's 10 deaths to A plus the suicide make 11; C's 4 plus the fall make 5, and C's row stays
  // empty since C killed no one.
  EXPECT_EQ(b.deaths, "11");
  EXPECT_EQ(b.score, "-11");
  EXPECT_EQ(b.cells[0], "");
  EXPECT_EQ(b.cells[1], "");
  EXPECT_EQ(v.rows[2].deaths, "5");
  EXPECT_EQ(v.rows[2].score, "-5");
  EXPECT_EQ(v.rows[2].cells, std::vector<std::string>(32));
}

}  // namespace
}  // namespace fragtally
