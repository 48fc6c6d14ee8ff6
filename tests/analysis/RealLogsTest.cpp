/*
 * Runs AnalyzeLog over real log files from test::RealLogsFolder and checks what ComputeGameResults
 * makes of them. Each test skips with the lookup's reason when the folder comes back empty. The
 * first test compares game counts with test::RealLogs and checks that kill totals match the frag
 * matrix. The second checks that names holding a colon still get a join time. The third pins named
 * players of known games to their result slots.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
    // The whole text is passed with its size as the length; games are then numbered from 1 to
    // GameCount.
    AnalyzeLog(t, text, static_cast<int64_t>(text.size()));
    EXPECT_EQ(t.GameCount, c.games) << c.file;
    int64_t logKills = 0;
    int killers = 0;
    for (int64_t g = 1; g <= t.GameCount; ++g) {
      const GameResults r = ComputeGameResults(t, g);
      int64_t kills = 0, frags = 0;
      for (const auto& p : r.players) kills += p.kills;
      for (size_t a = 0; a < r.frags.size(); ++a)
        for (size_t v = 0; v < r.frags.size(); ++v) frags += a == v ? 0 : r.frags[a][v];
      EXPECT_EQ(kills, frags) << c.file << " game " << g;
      logKills += kills;
      // Counts players with at least one kill, summed over all games, so a player with kills in
      // two games counts twice.
      for (const auto& p : r.players) killers += p.kills > 0 ? 1 : 0;
    }
    // Every one of these logs has players killing each other; a misread
    // kill line books none (the attacker reads as the victim).
    EXPECT_GT(logKills, 0) << c.file;
    // Requiring more than one killer catches every kill landing on a single player.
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
      // A non-empty JoinTime shows the player's join line was still read despite the colon in the
      // name.
      if (game.Slot(s).PlayerName.find(':') != std::string::npos) {
        found = true;
        EXPECT_FALSE(game.Slot(s).JoinTime.empty()) << game.Slot(s).PlayerName;
      }
    }
  }
  // Without this check, a log with no colon names would pass without testing anything.
  EXPECT_TRUE(found) << "the log names a player with a colon";
}

// Players of real logs whom sessions, returns and renames moved: each
// checked by the slot it lands in.
TEST(RealLogs, SessionsAndNamesOfKnownPlayers) {
  std::string why;
  const std::filesystem::path folder = test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* what;
    const char* file;
    int64_t game;
    int slot;
    const char* name;
    int64_t kills;
    const char* quit;
    std::vector<std::string> names;
  } cases[] = {
      {"left at 5:12: no kills of the next player on id 17",
       "lan-event-tdm-stock-crlf.log",
       1,
       18,
       "Love Bullets",
       0,
       "5:12",
       {"Love Bullets"}},
      {"the next player on id 17 gets a slot of his own",
       "lan-event-tdm-stock-crlf.log",
       1,
       20,
       "Billtor Smash",
       37,
       "30:10",
       {"Billtor Smash"}},
      {"Yurec's kills are his own",
       "public-server-509-games-crlf-cp1251.log",
       146,
       8,
       "Yurec",
       30,
       "140:48",
       {"Yurec"}},
      {"the Max who left id 1 keeps none of them",
       "public-server-509-games-crlf-cp1251.log",
       146,
       2,
       "Max",
       0,
       "111:06",
       {"Max"}},
      {"back after quitting: played to the end",
       "lan-event-warmup-tdm-dom-modded.log",
       12,
       19,
       "Scope",
       57,
       "90:30",
       {"Scope"}},
      {"renamed to Vandal",
       "public-server-509-games-crlf-cp1251.log",
       1,
       1,
       "Sergy(UKR)",
       47,
       "",
       {"Sergy(UKR)", "Vandal"}},
  };
  // Each case parses its file into fresh tables, so cases share no state.
  for (const Case& c : cases) {
    const std::string text = test::ReadFile(folder / c.file);
    GameTables t;
    AnalyzeLog(t, text, static_cast<int64_t>(text.size()));
    const GameResults r = ComputeGameResults(t, c.game);
    ASSERT_GE(r.players.size(), static_cast<size_t>(c.slot)) << c.what;
    // Slots in the cases are 1-based while players is 0-based, so slot 18 reads players[17].
    const PlayerResult& p = r.players[static_cast<size_t>(c.slot - 1)];
    EXPECT_EQ(p.display_name, c.name) << c.what;
    EXPECT_EQ(p.kills, c.kills) << c.what;
    // An empty quit string means the case skips the quit-time check, as in the rename case.
    if (*c.quit != '\0') {
      EXPECT_EQ(p.quit_time, c.quit) << c.what;
    }
    // The vector comparison checks every name the slot held and their order, e.g. "Sergy(UKR)"
    // then "Vandal".
    EXPECT_EQ(p.names, c.names) << c.what;
  }
}

}  // namespace
}  // namespace fragtally
