#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "MappedFile.h"

namespace fragtally {
namespace {

// Logs written by real servers; kept outside the project, so these tests
// skip where the folder is missing.
std::filesystem::path RealLog(const char* name) { return std::filesystem::path(FRAGTALLY_REAL_LOGS) / name; }

TEST(RealLogs, EveryGameIsFound) {
  struct Case {
    const char* file;
    int64_t games;
  } cases[] = {
      {"lan-event-warmup-tdm-dom-modded.log", 13},      {"lan-test2-tdm-ctf-dom-modded.log", 9},
      {"lan-test1-tdm-ends-mid-game-modded.log", 2},    {"lan-event-tdm-stock-crlf.log", 2},
      {"public-server-509-games-crlf-cp1251.log", 509}, {"one-tdm-game-5digit-minutes.log", 1},
  };
  if (!std::filesystem::is_directory(FRAGTALLY_REAL_LOGS)) GTEST_SKIP() << "no real logs here";
  for (const auto& c : cases) {
    MappedFile file;
    std::string error;
    ASSERT_TRUE(file.Open(RealLog(c.file).string(), error)) << c.file << ": " << error;
    GameTables t;
    AnalyzeLog(t, file.Text(), static_cast<int64_t>(file.Text().size()));
    EXPECT_EQ(t.GameCount, c.games) << c.file;
    int64_t logKills = 0;
    int killers = 0;
    for (int64_t g = 1; g <= t.GameCount; ++g) {
      const GameResults r = ComputeGameResults(t, g, c.file, '.');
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
  if (!std::filesystem::is_directory(FRAGTALLY_REAL_LOGS)) GTEST_SKIP() << "no real logs here";
  MappedFile file;
  std::string error;
  ASSERT_TRUE(file.Open(RealLog("lan-event-tdm-stock-crlf.log").string(), error)) << error;
  GameTables t;
  AnalyzeLog(t, file.Text(), static_cast<int64_t>(file.Text().size()));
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
