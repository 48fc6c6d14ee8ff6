#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "TestLogs.h"

namespace fragtally {
namespace {

TEST(RealLogs, EveryGameIsFound) {
  std::string why;
  const std::filesystem::path folder = test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  for (const test::RealLog& c : test::RealLogs()) {
    const std::string text = test::ReadFile(folder / c.file);
    GameTables t;
    AnalyzeLog(t, text, static_cast<int64_t>(text.size()));
    EXPECT_EQ(t.GameCount, c.games) << c.file;
    int64_t logKills = 0;
    int killers = 0;
    for (int64_t g = 1; g <= t.GameCount; ++g) {
      const GameResults r = ComputeGameResults(t, g, '.');
      int64_t kills = 0, frags = 0;
      for (const auto& p : r.players) kills += p.kills;
      for (size_t a = 0; a < r.frags.size(); ++a)
        for (size_t v = 0; v < r.frags.size(); ++v) frags += a == v ? 0 : r.frags[a][v];
      EXPECT_EQ(kills, frags) << c.file << " game " << g;
      logKills += kills;
      for (const auto& p : r.players) killers += p.kills > 0 ? 1 : 0;
    }
    // Every one of these logs has players killing each other; a misread
    // kill line books none (the attacker reads as the victim).
    EXPECT_GT(logKills, 0) << c.file;
    EXPECT_GT(killers, 1) << c.file;
  }
}

TEST(RealLogs, NamesWithColonsKeepTheirLines) {
  std::string why;
  const std::filesystem::path folder = test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  const std::string text = test::ReadFile(folder / "lan-event-tdm-stock-crlf.log");
  GameTables t;
  AnalyzeLog(t, text, static_cast<int64_t>(text.size()));
  bool found = false;
  for (int64_t g = 1; g <= t.GameCount; ++g) {
    const Game& game = t.game(g);
    for (int s = 1; s <= game.PlayerCount(); ++s) {
      if (game.Slot(s).PlayerName.find(':') != std::string::npos) {
        found = true;
        EXPECT_FALSE(game.Slot(s).JoinTime.empty()) << game.Slot(s).PlayerName;
      }
    }
  }
  EXPECT_TRUE(found) << "the log names a player with a colon";
}

}  // namespace
}  // namespace fragtally
