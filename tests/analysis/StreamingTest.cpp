// The pass fed in pieces, and the reader that feeds it: the tables must not
// depend on where pieces end, on compression, or on how the file is read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "LogAnalyzer.h"
#include "LogFile.h"
#include "SameTables.h"
#include "TestLogs.h"

namespace fragtally {
namespace {

namespace fs = std::filesystem;

// The worked example, with CR LF line ends in the middle and a second game
// whose last line has no line feed, so pieces can end inside a CR LF pair
// too.
std::string Arena() {
  std::string log(test::kWorkedExample);
  for (const std::string_view join : {"J;7f3a;5;Anna\n", "J;c41d;2;Bert\n"}) {
    log.insert(log.find(join) + join.size() - 1, "\r");
  }
  return log + "  9:56 InitGame: \\mapname\\next\\\n  9:57 J;0;3;Cyril\r";
}

GameTables Whole(std::string_view text) {
  GameTables t;
  AnalyzeLog(t, text, static_cast<int64_t>(text.size()));
  return t;
}

GameTables InPieces(std::string_view text, size_t piece) {
  GameTables t;
  LogAnalyzer pass(t);
  for (size_t at = 0; at < text.size(); at += piece) pass.Feed(text.substr(at, piece));
  pass.Finish();
  return t;
}

using fragtally::test::Gzip;
using fragtally::test::ReadFile;
using fragtally::test::SameTables;

TEST(Streaming, EverySplitOfTheWorkedExampleGivesTheSameTables) {
  const std::string text = Arena();
  const std::string_view arena = text;
  const GameTables whole = Whole(arena);
  ASSERT_EQ(whole.GameCount, 2);
  ASSERT_EQ(whole.game(2).Slot(1).PlayerName, "Cyril");
  for (size_t cut = 0; cut <= arena.size(); ++cut) {
    GameTables t;
    LogAnalyzer pass(t);
    pass.Feed(arena.substr(0, cut));
    pass.Feed(arena.substr(cut));
    pass.Finish();
    ASSERT_TRUE(SameTables(whole, t)) << "cut at " << cut;
  }
  for (const size_t piece : std::initializer_list<size_t>{1, 2, 3, 7, 64})
    ASSERT_TRUE(SameTables(whole, InPieces(arena, piece))) << piece;
}

TEST(Streaming, RealLogsInPiecesGiveTheSameTables) {
  std::string why;
  const fs::path folder = test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  for (const test::RealLog& log : test::RealLogs()) {
    const std::string text = ReadFile(folder / log.file);
    const GameTables whole = Whole(text);
    ASSERT_EQ(whole.GameCount, log.games) << log.file;
    for (const size_t piece : std::initializer_list<size_t>{1, 7, 65536}) {
      EXPECT_TRUE(SameTables(whole, InPieces(text, piece))) << log.file << " in pieces of " << piece;
    }
  }
}

TEST(Streaming, GamesEndAtTheirClosingLineOrTheNextGame) {
  const std::string log =
      "0:00 J;0;1;Early\n"  // game 0 never ends
      "0:01 InitGame: \\mapname\\a\\\n"
      "0:02 ShutdownGame:\n"  // game 1 ends here ...
      "0:03 ShutdownGame:\n"  // ... once
      "0:04 InitGame: \\mapname\\b\\\n"
      "0:05 InitGame: \\mapname\\c\\\n"  // game 2 ends without a closing line
      "0:06 RestartGame:\n"
      "0:07 InitGame: \\mapname\\d\\\n"  // the last game stays open
      "0:08 J;0;1;Late\n";
  struct Seen {
    int64_t game;
    int64_t gameCount;  // what the tables held at that moment
    std::string endTime;
  };
  std::vector<Seen> seen;
  GameTables t;
  LogAnalyzer pass(t);
  pass.onGameEnded = [&](int64_t g) { seen.push_back({g, t.GameCount, t.game(g).EndTime}); };
  for (char c : log) pass.Feed(std::string_view(&c, 1));
  pass.Finish();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].game, 1);
  EXPECT_EQ(seen[0].gameCount, 1);
  EXPECT_EQ(seen[0].endTime, "0:02");
  EXPECT_EQ(seen[1].game, 2);
  EXPECT_EQ(seen[1].gameCount, 2);  // reported just before game 3 opens
  EXPECT_EQ(seen[1].endTime, "");
  EXPECT_EQ(seen[2].game, 3);
  EXPECT_EQ(seen[2].endTime, "0:06");
  EXPECT_EQ(t.GameCount, 4);
}

// Kill lines with their weapons: what each slot's tallies must say.
TEST(Weapons, TalliesOfASmallGame) {
  // Slots: 1 Anna (id 5, red), 2 Bert (id 2, blue), 3 Cid (id 7, blue).
  const std::string log =
      "0:00 InitGame: \\mapname\\m\\\n"
      "0:01 J;0;5;Anna\n"
      "0:02 J;0;2;Bert\n"
      "0:03 J;0;7;Cid\n"
      "0:10 K;0;2;blue;Bert;0;5;red;Anna;kar98k_mp;100;MOD_RIFLE_BULLET;head\n"      // headshot by place
      "0:11 K;0;2;blue;Bert;0;5;red;Anna;kar98k_mp;100;MOD_HEAD_SHOT;torso_upper\n"  // headshot by means
      "0:12 K;0;7;blue;Cid;0;5;red;Anna;mp44_mp;30;MOD_RIFLE_BULLET;neck\n"
      "0:13 K;0;7;blue;Cid;0;2;blue;Bert;mp44_mp;30;MOD_RIFLE_BULLET;Head\n"  // team kill; "Head" is no headshot
      "0:14 K;0;5;red;Anna;0;2;blue;Bert;mp44_mp;30;MOD_RIFLE_BULLET;torso_lower\n"
      "0:15 K;0;5;red;Anna;0;-1;world;;none;100000;MOD_FALLING;none\n"                    // death, no kill
      "0:16 K;0;2;blue;Bert;0;2;blue;Bert;frag_grenade_mp;150;MOD_GRENADE_SPLASH;none\n"  // suicide by id
      "0:17 K;0;7;;Cid;0;5;;Anna;colt_mp;40;MOD_PISTOL_BULLET;none\n"                     // empty teams: no team kill
      "0:18 K;0;7;blue;Cid;0;2;blue;Bert;mp44_mp;30;MOD_SUICIDE;head\n"                   // MOD_SUICIDE counts nothing
      "0:19 ShutdownGame:\n";
  const GameTables t = Whole(log);
  const GameResults r = ComputeGameResults(t, 1, '.');
  ASSERT_EQ(r.players.size(), 3u);
  using Counts = std::map<std::string, int64_t>;
  auto counts = [](const std::vector<WeaponCount>& weapons) {
    Counts c;
    for (const auto& w : weapons) c[w.weapon] = w.count;
    return c;
  };
  struct Expect {
    const char* name;
    Counts weapons;
    Counts killedBy;
    int64_t headshots;
    int64_t teamKills;
  } expected[] = {
      {"Anna", {{"colt_mp", 1}, {"kar98k_mp", 2}, {"mp44_mp", 1}}, {{"mp44_mp", 1}, {"none", 1}}, 2, 0},
      {"Bert", {{"mp44_mp", 2}}, {{"frag_grenade_mp", 1}, {"kar98k_mp", 2}}, 0, 1},
      {"Cid", {}, {{"colt_mp", 1}, {"mp44_mp", 3}}, 0, 0},
  };
  for (size_t i = 0; i < 3; ++i) {
    const PlayerResult& p = r.players[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(p.display_name, expected[i].name);
    EXPECT_EQ(counts(p.weapons), expected[i].weapons);
    EXPECT_EQ(counts(p.killed_by), expected[i].killedBy);
    EXPECT_EQ(p.headshots, expected[i].headshots);
    EXPECT_EQ(p.team_kills, expected[i].teamKills);
    int64_t kills = 0, deaths = 0;
    for (const auto& w : p.weapons) kills += w.count;
    for (const auto& w : p.killed_by) deaths += w.count;
    EXPECT_EQ(kills, p.kills);
    EXPECT_EQ(deaths, p.deaths);
  }
  // Cells sorted by attacker, victim, weapon.
  std::vector<std::tuple<int, int, std::string, int64_t>> cells;
  for (const auto& f : r.frag_weapons) cells.emplace_back(f.attacker, f.victim, f.weapon, f.count);
  EXPECT_EQ(cells, (std::vector<std::tuple<int, int, std::string, int64_t>>{{1, 2, "kar98k_mp", 2},
                                                                            {1, 3, "colt_mp", 1},
                                                                            {1, 3, "mp44_mp", 1},
                                                                            {2, 1, "mp44_mp", 1},
                                                                            {2, 3, "mp44_mp", 1}}));
  EXPECT_EQ(MostUsedFirst(r.players[0].weapons).front().weapon, "kar98k_mp");
}

TEST(Weapons, RealLogsAddUp) {
  std::string why;
  const fs::path folder = test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  for (const test::RealLog& log : test::RealLogs()) {
    const fs::path path = folder / log.file;
    const GameTables t = Whole(ReadFile(path));
    int64_t headshots = 0;
    for (int64_t g = 1; g <= t.GameCount; ++g) {
      const GameResults r = ComputeGameResults(t, g, '.');
      for (const PlayerResult& p : r.players) {
        int64_t kills = 0, deaths = 0;
        for (const auto& w : p.weapons) kills += w.count;
        for (const auto& w : p.killed_by) deaths += w.count;
        EXPECT_EQ(kills, p.kills) << path.filename() << " game " << g << " slot " << p.slot;
        EXPECT_EQ(deaths, p.deaths) << path.filename() << " game " << g << " slot " << p.slot;
        EXPECT_LE(p.headshots + 0, p.kills);
        headshots += p.headshots;
      }
    }
    EXPECT_GT(headshots, 0) << path.filename() << ": every one of these logs has headshots";
  }
}

class Reading : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("fragtally_read_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, std::string_view bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Reads a file to its end into fresh tables; returns how reading ended.
  LogFile::State Analyse(const fs::path& path, GameTables& t, LogFile* file = nullptr) {
    LogFile own;
    LogFile& f = file ? *file : own;
    std::string error;
    if (!f.Open(path.string(), error)) {
      ADD_FAILURE() << error;
      return LogFile::State::Failed;
    }
    LogAnalyzer pass(t);
    while (f.state() == LogFile::State::Reading) pass.Feed(f.Read());
    pass.Finish();
    return f.state();
  }

  fs::path dir_;
};

// A log big enough for several reads of the reader's buffer.
std::string BigLog() {
  std::string log;
  int minute = 0;
  while (log.size() < (3u << 20)) {
    log += std::to_string(minute) + ":00 InitGame: \\mapname\\m" + std::to_string(minute % 7) + "\\\n";
    for (int id = 0; id < 12; ++id) log += std::to_string(minute) + ":01 J;0;" + std::to_string(id) + ";P\n";
    for (int k = 0; k < 400; ++k) {
      log += std::to_string(minute) + ":02 K;0;" + std::to_string(k % 12) + ";a;V;0;" + std::to_string((k * 7) % 12) +
             ";b;A;gun" + std::to_string(k % 3) + ";10;MOD_RIFLE;head\n";
    }
    log += std::to_string(minute) + ":09 ShutdownGame:\n";
    ++minute;
  }
  return log;
}

TEST_F(Reading, PlainAndGzipFilesGiveTheSameTables) {
  const std::string log = BigLog();
  const GameTables whole = Whole(log);
  const std::string packed = Gzip(log);
  // Two members, split inside a line: gzip -c a b > ab.gz writes this.
  const size_t half = log.size() / 2 + 3;
  const std::string twoMembers = Gzip(log.substr(0, half)) + Gzip(log.substr(half), 1);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"plain.log", log},
      {"rotated.log.1.gz", packed},
      {"gzip-named-plainly.log", packed},
      {"concatenated.gz", twoMembers},
  };
  for (const Case& c : cases) {
    GameTables t;
    LogFile file;
    EXPECT_EQ(Analyse(Write(c.name, c.bytes), t, &file), LogFile::State::End) << c.name;
    EXPECT_TRUE(SameTables(whole, t)) << c.name;
  }
}

TEST_F(Reading, DamagedGzipKeepsWhatWasRead) {
  const std::string log = BigLog();
  const std::string packed = Gzip(log);
  std::string flipped = packed;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut short", packed.substr(0, packed.size() / 2)},
      {"a byte changed", flipped},
      {"garbage after the stream", packed + "not gzip"},
  };
  for (const Case& c : cases) {
    GameTables t;
    LogFile file;
    EXPECT_EQ(Analyse(Write("damaged.gz", c.bytes), t, &file), LogFile::State::Damaged) << c.name;
    EXPECT_FALSE(file.Problem().empty());
    EXPECT_GT(t.GameCount, 0) << c.name << ": what was read is kept";
    EXPECT_LE(t.GameCount, Whole(log).GameCount) << c.name;
  }
}

TEST_F(Reading, AFileThatShrinksBetweenTwoReadsStopsAtWhatWasRead) {
  const std::string log = BigLog();
  for (const bool replace : {false, true}) {
    const fs::path path = Write("shrinks.log", log);
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path.string(), error)) << error;
    int reads = 0;
    file.SetAfterReadHookForTesting([&] {
      if (++reads != 2) return;
      if (replace) {
        // Renamed away and a new file put in its place, as log rotation does.
        fs::rename(path, dir_ / "old.log");
        Write("shrinks.log", "0:00 InitGame: \\mapname\\new\\\n");
      } else {
        fs::resize_file(path, 1000);
      }
    });
    GameTables t;
    LogAnalyzer pass(t);
    std::string fed;
    for (std::string_view piece = file.Read(); !piece.empty(); piece = file.Read()) {
      fed += piece;
      pass.Feed(piece);
    }
    pass.Finish();
    EXPECT_EQ(file.state(), LogFile::State::Changed) << (replace ? "replaced" : "truncated");
    EXPECT_EQ(fed, log.substr(0, fed.size()));
    EXPECT_EQ(fed.size(), 1u << 20) << "the first read is kept, the second is not trusted";
    EXPECT_TRUE(SameTables(Whole(fed), t));
  }
}

TEST_F(Reading, OpenErrors) {
  std::string error;
  LogFile file;
  EXPECT_FALSE(file.Open((dir_ / "missing.log").string(), error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(file.Open(dir_.string(), error));
  EXPECT_EQ(error, "Is a directory");
}

TEST_F(Reading, FollowingAGrowingTruncatedAndReplacedLog) {
  const fs::path path = Write("live.log", "0:00 InitGame: \\mapname\\a\\\n0:01 J;0;1;An");
  LogFile file;
  file.SetFollowing(true);
  std::string error;
  ASSERT_TRUE(file.Open(path.string(), error)) << error;
  GameTables t;
  LogAnalyzer pass(t);
  auto drain = [&] {
    while (file.state() == LogFile::State::Reading) pass.Feed(file.Read());
  };
  auto append = [&](std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  drain();
  EXPECT_EQ(file.Poll(), LogFile::PollResult::Nothing);
  EXPECT_EQ(t.game(1).PlayerCount(), 0);  // the half-written line waits

  append("na\n0:02 ShutdownGame:\n");
  EXPECT_EQ(file.Poll(), LogFile::PollResult::Grown);
  drain();
  EXPECT_EQ(t.game(1).Slot(1).PlayerName, "Anna");

  // copytruncate: the same file, emptied, written on from its start.
  fs::resize_file(path, 0);
  append("0:00 InitGame: \\mapname\\b\\\n");
  EXPECT_EQ(file.Poll(), LogFile::PollResult::Restarted);
  drain();
  EXPECT_EQ(t.GameCount, 2);
  EXPECT_EQ(t.game(2).MapName, "b");

  // Rotation by renaming: what is left of the old file is read first.
  append("0:01 J;0;4;Old\n");
  fs::rename(path, dir_ / "live.log.1");
  Write("live.log", "0:00 InitGame: \\mapname\\c\\\n");
  EXPECT_EQ(file.Poll(), LogFile::PollResult::Grown);
  drain();
  EXPECT_EQ(t.game(2).Slot(1).PlayerName, "Old");
  EXPECT_EQ(file.Poll(), LogFile::PollResult::Restarted);
  drain();
  EXPECT_EQ(t.GameCount, 3);
  EXPECT_EQ(t.game(3).MapName, "c");

  fs::remove(path);
  EXPECT_EQ(file.Poll(), LogFile::PollResult::Gone);
}

}  // namespace
}  // namespace fragtally
