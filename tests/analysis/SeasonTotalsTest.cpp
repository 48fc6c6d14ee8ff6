// Season totals added from a game's tables must be those added from its
// results: the players table of a long log takes the first way, the site
// and the window the second.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "SeasonTotals.h"
#include "TestLogs.h"

namespace fragtally {
namespace {

using test::LogBuilder;

// A log analysed as the window and the site do (kills by victim), and as
// the players table does (kills by attacker alone).
struct Analysed {
  std::unique_ptr<GameTables> full = std::make_unique<GameTables>();
  std::unique_ptr<GameTables> byAttacker = std::make_unique<GameTables>();
};

Analysed Analyze(std::string_view text) {
  Analysed a;
  AnalyzeLog(*a.full, text, static_cast<int64_t>(text.size()));
  AnalyzeLog(*a.byAttacker, text, static_cast<int64_t>(text.size()), {}, {.killsByVictim = false});
  return a;
}

void ExpectSameTotals(const SeasonTotals& from, const SeasonTotals& fromResults);

// The totals of the logs' games, numbered on across the logs, added from
// their results and from both kinds of tables.
void ExpectBothWaysAlike(const std::vector<const Analysed*>& logs, const Decoder& decode) {
  SeasonTotals fromResults(decode);
  SeasonTotals fromTables(decode);
  SeasonTotals fromAttackers(decode);
  int64_t number = 0;
  for (const Analysed* log : logs) {
    const GameTables& tables = *log->full;
    ASSERT_EQ(log->byAttacker->GameCount, tables.GameCount);
    for (int64_t g = 1; g <= tables.GameCount; ++g) {
      ++number;
      GameResults results = ComputeGameResults(tables, g);
      results.number = number;
      fromResults.Add(results);
      fromTables.Add(tables, g, number);
      fromAttackers.Add(*log->byAttacker, g, number);
    }
  }
  {
    SCOPED_TRACE("from tables");
    ExpectSameTotals(fromTables, fromResults);
  }
  SCOPED_TRACE("from tables with kills by attacker");
  ExpectSameTotals(fromAttackers, fromResults);
}

void ExpectSameTotals(const SeasonTotals& from, const SeasonTotals& fromResults) {
  const std::vector<PlayerTotals> actual = from.Sorted();
  const std::vector<PlayerTotals> expected = fromResults.Sorted();
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const PlayerTotals& e = expected[i];
    const PlayerTotals& a = actual[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(a.name, e.name);
    EXPECT_EQ(a.games, e.games);
    EXPECT_EQ(a.kills, e.kills);
    EXPECT_EQ(a.deaths, e.deaths);
    EXPECT_EQ(a.score, e.score);
    EXPECT_EQ(a.kills_per_death, e.kills_per_death);
    EXPECT_EQ(a.play_time, e.play_time);
    EXPECT_EQ(a.fpm, e.fpm);
    EXPECT_EQ(a.headshots, e.headshots);
    EXPECT_EQ(a.team_kills, e.team_kills);
    EXPECT_EQ(a.wins, e.wins);
    EXPECT_EQ(a.losses, e.losses);
    EXPECT_EQ(a.favourite_weapon, e.favourite_weapon);
  }
}

// What the shortcut could get wrong: a name written in two encodings that
// decode alike (one player, the game counted once), a rename, colour codes
// in result lines, a weapon tie settled by name, kills by the world and
// suicides, a game never closed, more weapons than a pass indexes; and two
// logs whose tables number the same weapons differently, added into one
// season.
TEST(SeasonTotals, FromTablesAsFromResults) {
  std::string error;
  const std::optional<Decoder> cp1250 = Decoder::Create("WINDOWS-1250", error);
  ASSERT_TRUE(cp1250) << error;
  LogBuilder first;
  first.Init("  0:00", "m1")
      .Join("  0:00", 0, "Dvo\xF8\xE1k")          // WINDOWS-1250
      .Join("  0:00", 1, "Dvo\xC5\x99\xC3\xA1k")  // UTF-8, the same name
      .Join("  0:00", 2, "Unknown Soldier")
      .Kill("  0:10", 2, 0, "rifle")
      .Kill("  0:20", 0, 1, "knife")
      .Kill("  0:30", 1, 2, "bar", "MOD_HEAD_SHOT", "torso")
      .Join("  0:35", 2, "^1Van^7dal")
      .Kill("  0:40", 0, 2, "mp40")
      .Kill("  0:50", 2, -1, "none", "MOD_FALLING", "none")
      .Kill("  0:55", 1, 1, "grenade", "MOD_SUICIDE", "none")
      .Line("  1:00 W;axis;g2;^1Vandal")
      .Line("  1:00 L;allies;g0;Dvo\xF8\xE1k;g1;Dvo\xC5\x99\xC3\xA1k")
      .Shutdown("  2:00")
      .Init("  3:00", "m2")
      .Join("  3:00", 0, "Cy")
      .Join("  3:00", 1, "Vandal")
      .Kill("  3:10", 1, 0, "mp40")
      .Kill("  3:20", 1, 0, "bar");
  const Analysed a = Analyze(first);
  LogBuilder second;
  second.Init("  0:00", "m1")
      .Join("  0:00", 0, "Cy")
      .Join("  0:00", 1, "Dvo\xF8\xE1k")
      .Kill("  0:10", 1, 0, "knife")
      .Kill("  0:20", 0, 1, "bar")
      .Kill("  0:30", 0, 1, "rifle")
      .Shutdown("  1:00");
  // More weapons than a pass indexes by number; the favourite among them.
  second.Init("  2:00", "m3").Join("  2:00", 0, "Cy").Join("  2:00", 1, "Ed");
  for (int w = 0; w < 300; ++w) second.Kill("  2:10", 1, 0, "w" + std::to_string(w));
  second.Kill("  2:20", 1, 0, "w280").Kill("  2:21", 0, 1, "w290").Shutdown("  3:00");
  const Analysed b = Analyze(second);
  ASSERT_NE(a.full->WeaponName(0), b.full->WeaponName(0));
  ExpectBothWaysAlike({&a, &b}, *cp1250);
  ExpectBothWaysAlike({&b, &a}, Decoder::Utf8());
}

TEST(SeasonTotals, FromTablesAsFromResultsOfTheRealLogs) {
  std::string why;
  const std::filesystem::path folder = test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  std::vector<std::unique_ptr<Analysed>> logs;
  std::vector<const Analysed*> season;
  for (const test::RealLog& log : test::RealLogs()) {
    SCOPED_TRACE(log.file);
    std::string error;
    const std::optional<Decoder> decode = Decoder::Create(log.encoding, error);
    ASSERT_TRUE(decode) << error;
    logs.push_back(std::make_unique<Analysed>(Analyze(test::ReadFile(folder / log.file))));
    season.push_back(logs.back().get());
    ExpectBothWaysAlike({logs.back().get()}, *decode);
  }
  ExpectBothWaysAlike(season, Decoder::Utf8());
}

}  // namespace
}  // namespace fragtally
