#include <gtest/gtest.h>

#include <string>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "TestLogs.h"

namespace fragtally {
namespace {

using test::LogBuilder;

GameTables Analyze(std::string_view text) {
  GameTables t;
  AnalyzeLog(t, text, static_cast<int64_t>(text.size()));
  return t;
}

TEST(GameResults, WorkedExample) {
  // With a colour code in Bert's name, which the window leaves out.
  std::string log(test::kWorkedExample);
  log.replace(log.find("J;c41d;2;Bert"), 13, "J;c41d;2;^1Bert");
  GameTables t = Analyze(log);
  const GameResults r = ComputeGameResults(t, 1);
  EXPECT_EQ(r.game_type_name, "Team Deathmatch");
  EXPECT_EQ(r.length, 408);
  ASSERT_EQ(r.players.size(), 2u);
  EXPECT_EQ(r.players[0].kills, 0);
  EXPECT_EQ(r.players[0].deaths, 2);
  EXPECT_EQ(r.players[0].score, -2);
  EXPECT_EQ(r.players[0].play_time, 271);
  EXPECT_EQ(r.players[0].fpm, 0.0);
  EXPECT_EQ(r.players[1].display_name, "Bert");
  EXPECT_EQ(r.frags, (std::vector<std::vector<int64_t>>{{0, 0}, {1, 0}}));
}

TEST(GameResults, SelfKillsSuicidesAndFallsShowNowhereInTheMatrix) {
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
  const GameResults r = ComputeGameResults(t, 1);
  EXPECT_EQ(r.frags, (std::vector<std::vector<int64_t>>{{0, 10, 4}, {0, 0, 0}, {0, 0, 0}}));
}

// Tables that counted kills by attacker alone have no matrix: their
// results must say the kills are not counted, not show a game without any.
TEST(GameResults, KillsCountedByAttackerAloneReadAsNotCounted) {
  const std::string log(test::kWorkedExample);
  GameTables t;
  AnalyzeLog(t, log, static_cast<int64_t>(log.size()), {}, {.killsByVictim = false});
  const GameResults r = ComputeGameResults(t, 1);
  EXPECT_FALSE(r.kills_tallied);
  EXPECT_EQ(r.frags, (std::vector<std::vector<int64_t>>{{0, 0}, {0, 0}}));
  EXPECT_TRUE(r.frag_weapons.empty());
  for (const PlayerResult& p : r.players) {
    EXPECT_EQ(p.kills, 0) << p.name;
    EXPECT_EQ(p.headshots, 0) << p.name;
    EXPECT_TRUE(p.weapons.empty()) << p.name;
  }
  EXPECT_EQ(r.players[0].deaths, 2);  // deaths are counted by every pass
}

}  // namespace
}  // namespace fragtally
