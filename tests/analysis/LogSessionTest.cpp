// The log session: what it reads must be what one pass over the logs
// books, whatever the steps, the tallies left for later, the number of
// logs, or what happens to the file meanwhile.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "AnalyzeLog.h"
#include "LogFile.h"
#include "LogSession.h"
#include "SameTables.h"
#include "TestLogs.h"

namespace fragtally {
namespace {

namespace fs = std::filesystem;
using test::LogBuilder;
using test::SameTables;
using Tallies = SessionOptions::Tallies;

// Games with kills by several weapons, head shots and kills before the
// first game, closed and not, and a last line without a line feed; some
// open with their opening line written twice, and in some a player takes
// over the id of one who left, so the game's bytes and slots must come out
// the same wherever a chunk ends.
std::string SeveralGames(int games) {
  LogBuilder log;
  log.Kill("  0:01", 1, 2);  // before any game: game 0's, never shown
  for (int g = 0; g < games; ++g) {
    const std::string map = "m" + std::to_string(g);
    log.Init("  1:00", map);
    if (g % 3 == 1) log.Line("  1:00 ------------------------------------------------------------").Init("  1:00", map);
    log.Join("  1:01", 1, "Anna").Join("  1:02", 2, "Bert").Join("  1:03", 3, "Cyril");
    for (int k = 0; k < 5 + g; ++k) {
      log.Kill("  1:10", 1 + k % 3, 1 + (k + 1) % 3, (k + g) % 2 == 0 ? "rifle" : "grenade", "MOD_RIFLE",
               k % 3 == 0 ? "head" : "body");
    }
    if (g % 3 == 2) log.Quit("  1:20", 2, "Bert").Join("  1:21", 2, "Dora").Kill("  1:22", 1, 2, "rifle");
    if (g % 2 == 0) log.Shutdown("  2:00");
  }
  return log.str() + "  2:10 K;0;1;a;Anna;0;3;b;Cyril;gun;10;MOD_RIFLE;head";
}

// The game 0 of a pass that left tallies for later has none, and is never
// shown; the rest must be what one pass with tallies books.
GameTables Shown(GameTables t) {
  t.game(0) = Game();
  return t;
}

GameTables Sequential(std::string_view log, bool tally) {
  GameTables t;
  AnalyzeLog(t, log, static_cast<int64_t>(log.size()), {}, {.tallyKills = tally});
  return t;
}

class LogSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("fragtally_session_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, std::string_view bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  void Append(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir_;
};

TEST_F(LogSessionTest, ReadsWhatOnePassBooksWhateverTheTalliesAndChunks) {
  const std::string log = SeveralGames(9);
  const std::string path = Write("several.log", log);
  const std::string gz = Write("several.log.gz", test::Gzip(log));
  const struct {
    Tallies tallies;
    bool follow;
    bool parallel;
  } cases[] = {
      {Tallies::InPass, false, true}, {Tallies::Late, false, true}, {Tallies::Never, false, true},
      {Tallies::InPass, true, true},  {Tallies::Late, true, true},  {Tallies::InPass, false, false},
  };
  for (const auto& c : cases) {
    for (const size_t chunk : {size_t{64}, size_t{1000}, size_t{1} << 20}) {
      for (const auto& [file, mapped] : {std::pair{path, false}, std::pair{path, true}, std::pair{gz, true}}) {
        SCOPED_TRACE(testing::Message() << "tallies " << static_cast<int>(c.tallies) << (c.follow ? ", followed" : "")
                                        << (c.parallel ? "" : ", one pass") << ", chunks of " << chunk << ", " << file
                                        << (mapped ? ", mapped" : ""));
        LogSession session({.tallies = c.tallies,
                            .follow = c.follow,
                            .parallel = c.parallel,
                            .releaseCompleteGames = false,
                            .mapFiles = mapped,
                            .parallelOptions = {.threads = 2, .chunkBytes = chunk}});
        ASSERT_TRUE(session.Open({file}));
        const LogSession::Step step = session.AdvanceAll();
        EXPECT_EQ(step, c.follow ? LogSession::Step::Waiting : LogSession::Step::Finished);
        EXPECT_TRUE(session.FirstReadDone());
        EXPECT_EQ(session.WaitingTallies(), 0);
        EXPECT_FALSE(session.Problem());
        // Followed, the last line waits for its line feed.
        const std::string read = c.follow ? log.substr(0, log.rfind('\n') + 1) : log;
        const GameTables expected = Sequential(read, c.tallies != Tallies::Never);
        if (c.tallies == Tallies::Late && file == path) {
          EXPECT_TRUE(SameTables(Shown(expected), Shown(session.Tables(0))));
        } else {
          EXPECT_EQ(test::TablesDifference(expected, session.Tables(0)), "");
        }
        ASSERT_EQ(session.GameCount(), 9);
        for (int64_t g = 1; g <= 9; ++g) EXPECT_EQ(session.Tallied(g), c.tallies != Tallies::Never) << g;
      }
    }
  }
}

// An opening line written three times: the second names the same game,
// the third opens the next one. Where a chunk ends after the first, the
// chunk after it cannot tell the two apart, and the game bytes it kept for
// the late tallies must still be the game's own.
TEST_F(LogSessionTest, LateTalliesFindTheGamesOfThriceWrittenOpeningLines) {
  LogBuilder builder;
  for (int g = 0; g < 6; ++g) {
    const std::string map = "m" + std::to_string(g);
    builder.Init("  1:00", map).Init("  1:00", map).Init("  1:00", map + "b");
    builder.Join("  1:01", 1, "Anna").Join("  1:02", 2, "Bert");
    for (int k = 0; k < 4 + g; ++k) builder.Kill("  1:10", 1 + k % 2, 2 - k % 2, k % 2 == 0 ? "rifle" : "grenade");
  }
  const std::string log = builder.str();
  const std::string path = Write("thrice.log", log);
  const GameTables expected = Sequential(log, true);
  for (size_t chunk = 40; chunk < 400; chunk += 23) {
    SCOPED_TRACE(testing::Message() << "chunks of " << chunk);
    LogSession session({.tallies = Tallies::Late, .parallelOptions = {.threads = 2, .chunkBytes = chunk}});
    ASSERT_TRUE(session.Open({path}));
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
    ASSERT_EQ(session.GameCount(), expected.GameCount);
    for (int64_t g = 1; g <= session.GameCount(); ++g) EXPECT_TRUE(session.Tallied(g)) << g;
    EXPECT_TRUE(SameTables(Shown(expected), Shown(session.Tables(0))));
  }
}

// A line longer than a line may be is cut while it is read, so the bytes
// kept of its game are not the game's bytes: that game is never counted
// from other bytes, and every other game is counted as one pass counts it.
TEST_F(LogSessionTest, LateTalliesOfALogWithAnOverlongLine) {
  const std::string log = SeveralGames(3) + "\n  3:00 say " + std::string(200 * 1024, 'x') + "\n" + SeveralGames(3);
  const std::string path = Write("long.log", log);
  const GameTables expected = Sequential(log, true);
  for (const size_t chunk : {size_t{4096}, size_t{100000}, size_t{1} << 20}) {
    SCOPED_TRACE(testing::Message() << "chunks of " << chunk);
    LogSession session({.tallies = Tallies::Late, .parallelOptions = {.threads = 2, .chunkBytes = chunk}});
    ASSERT_TRUE(session.Open({path}));
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
    ASSERT_EQ(session.GameCount(), expected.GameCount);
    int64_t tallied = 0;
    for (int64_t g = 1; g <= session.GameCount(); ++g) {
      if (!session.Tallied(g)) continue;
      ++tallied;
      const Game& got = session.Tables(0).game(g);
      const Game& want = expected.game(g);
      ASSERT_EQ(got.PlayerCount(), want.PlayerCount()) << g;
      for (int a = 1; a <= got.PlayerCount(); ++a) {
        for (int v = 1; v <= got.PlayerCount(); ++v) EXPECT_EQ(got.Frags(a, v), want.Frags(a, v)) << g;
      }
    }
    EXPECT_GE(tallied, expected.GameCount - 1);
  }
}

// Logs written by real servers; kept outside the project, so this skips
// where the folder is missing.
TEST_F(LogSessionTest, RealLogsTalliedLaterGiveTheTalliedTables) {
  std::string why;
  const fs::path folder = test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  for (const test::RealLog& real : test::RealLogs()) {
    const std::string log = test::ReadFile(folder / real.file);
    LogSession session({.tallies = Tallies::Late, .parallelOptions = {.threads = 2, .chunkBytes = 65536}});
    ASSERT_TRUE(session.Open({(folder / real.file).string()}));
    std::vector<int64_t> tallied;
    session.onGameTallied = [&](int64_t g) { tallied.push_back(g); };
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
    EXPECT_TRUE(SameTables(Shown(Sequential(log, true)), Shown(session.Tables(0)))) << real.file;
    // In the background, in log order; the last game went on with the pass.
    EXPECT_TRUE(std::is_sorted(tallied.begin(), tallied.end())) << real.file;
    EXPECT_EQ(static_cast<int64_t>(tallied.size()), real.games - 1) << real.file;
  }
}

TEST_F(LogSessionTest, AdvanceStopsAtItsDeadline) {
  // Larger than the reader's first read, which decides whether it is gzip.
  std::string log;
  while (log.size() < (4u << 20)) log += SeveralGames(3) + "\n";
  const std::string path = Write("big.log", log);
  LogSession session({.parallelOptions = {.threads = 2, .chunkBytes = 65536}});
  ASSERT_TRUE(session.Open({path}));
  // A deadline already past still gets a chunk read, and no more.
  EXPECT_EQ(session.Advance(LogSession::Clock::now()), LogSession::Step::Working);
  EXPECT_FALSE(session.FirstReadDone());
  EXPECT_GT(session.Fraction(), 0.0);
  EXPECT_LT(session.Fraction(), 0.5);
  int steps = 1;
  double fraction = 0;
  while (session.Advance(LogSession::Clock::now()) == LogSession::Step::Working) {
    EXPECT_GE(session.Fraction(), fraction);
    fraction = session.Fraction();
    ++steps;
  }
  EXPECT_GT(steps, 10);
  EXPECT_EQ(session.Fraction(), 1.0);
  EXPECT_EQ(test::TablesDifference(Sequential(log, true), session.Tables(0)), "");
}

TEST_F(LogSessionTest, NumbersTheGamesOfSeveralLogsOn) {
  const std::vector<std::string> paths = {Write("a.log", SeveralGames(2)), Write("empty.log", ""),
                                          Write("c.log", SeveralGames(3))};
  LogSession session({.releaseCompleteGames = true, .parallelOptions = {.threads = 2, .chunkBytes = 100}});
  ASSERT_TRUE(session.Open(paths));
  std::vector<int64_t> complete;
  std::vector<std::string> maps;
  std::vector<int64_t> inLog;
  session.onGameComplete = [&](int64_t g) {
    complete.push_back(g);
    const GameResults r = session.Results(g);
    EXPECT_EQ(r.number, g);
    inLog.push_back(r.number_in_log);
    maps.push_back(std::string(session.Locate(g).logFileName) + ":" + r.map);
  };
  EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
  EXPECT_EQ(session.GameCount(), 5);
  EXPECT_EQ(complete, (std::vector<int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(maps, (std::vector<std::string>{"a.log:m0", "a.log:m1", "c.log:m0", "c.log:m1", "c.log:m2"}));
  // "Games in log" counts within the game's own log.
  EXPECT_EQ(inLog, (std::vector<int64_t>{1, 2, 1, 2, 3}));
  EXPECT_EQ(session.Results(4).games_in_log, 3);
  const GameLocation fourth = session.Locate(4);
  EXPECT_EQ(fourth.log, 2u);
  EXPECT_EQ(fourth.game, 2);
  // Let go once handed over.
  EXPECT_EQ(fourth.tables->game(fourth.game).PlayerCount(), 0);

  LogSession missing;
  const Expected<void> opened = missing.Open({paths[0], (dir_ / "none.log").string()});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "cannot read '" + (dir_ / "none.log").string() + "': No such file or directory");
}

TEST_F(LogSessionTest, FollowsGrowthTruncationAndReplacement) {
  const std::string path =
      Write("live.log", LogBuilder().Game({.map = "one", .players = 2, .kills = 3}).Init("  4:00", "two"));
  for (const Tallies tallies : {Tallies::InPass, Tallies::Late}) {
    SCOPED_TRACE(static_cast<int>(tallies));
    Write("live.log", LogBuilder().Game({.map = "one", .players = 2, .kills = 3}).Init("  4:00", "two"));
    LogSession session({.tallies = tallies, .follow = true});
    ASSERT_TRUE(session.Open({path}));
    std::vector<int64_t> ended;
    session.onGameEnded = [&](int64_t g) { ended.push_back(g); };
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Waiting);
    EXPECT_EQ(session.GameCount(), 2);
    EXPECT_EQ(ended, std::vector<int64_t>{1});

    Append(path,
           LogBuilder().Join("  4:01", 1, "Anna").Join("  4:01", 2, "Bert").Kill("  4:02", 1, 2).Shutdown("  4:05"));
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Waiting);
    EXPECT_EQ(ended, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(session.Results(2).players.at(1).kills, 1);
    EXPECT_TRUE(session.Tallied(2));

    // Truncated, then replaced by a new file: the games go on.
    fs::resize_file(path, 0);
    Append(path, LogBuilder().Game({.map = "three", .players = 2, .kills = 4}));
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Waiting);
    fs::rename(path, dir_ / "live.log.1");
    Write("live.log", LogBuilder().Game({.map = "four", .players = 3, .kills = 6}));
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Waiting);
    EXPECT_EQ(ended, (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(session.Results(4).map, "four");
    EXPECT_EQ(session.Results(4).players.at(0).kills + session.Results(4).players.at(1).kills +
                  session.Results(4).players.at(2).kills,
              6);

    // Not followed any more: finished at what is there.
    session.SetFollowing(false);
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
    EXPECT_EQ(session.GameCount(), 4);
  }
}

TEST_F(LogSessionTest, TalliesOnDemandAndInTheBackground) {
  const std::string log = SeveralGames(40);
  const std::string path = Write("late.log", log);
  LogSession session({.tallies = Tallies::Late, .parallelOptions = {.threads = 2, .chunkBytes = 500}});
  ASSERT_TRUE(session.Open({path}));
  while (!session.FirstReadDone()) session.Advance(LogSession::Clock::now());
  // On demand, whatever the worker is doing meanwhile.
  const GameResults thirtieth = session.Results(30);
  EXPECT_TRUE(thirtieth.kills_tallied);
  EXPECT_TRUE(session.Tallied(30));
  const GameTables expected = Sequential(log, true);
  const GameResults want = ComputeGameResults(expected, 30);
  ASSERT_EQ(thirtieth.players.size(), want.players.size());
  for (size_t p = 0; p < want.players.size(); ++p) {
    EXPECT_EQ(thirtieth.players[p].kills, want.players[p].kills);
    EXPECT_EQ(thirtieth.players[p].headshots, want.players[p].headshots);
  }
  EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
  EXPECT_EQ(session.WaitingTallies(), 0);
  EXPECT_TRUE(SameTables(Shown(expected), Shown(session.Tables(0))));
}

// The bytes of a game are checked by their CRC before they are counted
// again, and read through the descriptor the session holds.
TEST_F(LogSessionTest, LateTalliesReadTheOpenFileAndCountOnlyTheSameBytes) {
  const std::string log = SeveralGames(3);
  GameTables expected = Sequential(log, true);
  const auto startOf = [&](int64_t g) { return static_cast<size_t>(expected.game(g).StartOffset); };
  // Game 1 with one kill's victim changed, the size the same.
  std::string changed = log;
  const size_t kill = changed.find(";rifle;", startOf(1));
  ASSERT_LT(kill, startOf(2));
  const size_t victim = changed.rfind("K;0;", kill) + 4;
  changed[victim] = changed[victim] == '1' ? '2' : '1';
  ASSERT_EQ(changed.size(), log.size());

  const struct {
    const char* what;
    bool rewrite;  // in place, after the first read: game 1 changes
    bool remove;   // the path goes away after the first read (followed, so that is no change)
  } cases[] = {{"rewritten in place", true, false}, {"removed", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("late.log", log);
    LogSession session({.tallies = Tallies::Late, .follow = c.remove});
    ASSERT_TRUE(session.Open({path}));
    bool done = false;
    session.FileForTesting(0).SetAfterReadHookForTesting([&] {
      if (std::exchange(done, true)) return;
      if (c.rewrite) {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(victim));
        file.put(changed[victim]);
      }
      if (c.remove) fs::remove(path);
    });
    std::vector<int64_t> tallied;
    session.onGameTallied = [&](int64_t g) { tallied.push_back(g); };
    EXPECT_EQ(session.AdvanceAll(), c.remove ? LogSession::Step::Waiting : LogSession::Step::Finished);
    EXPECT_FALSE(session.Problem());
    EXPECT_EQ(tallied, (std::vector<int64_t>{1, 2}));  // the last game with its pass
    EXPECT_EQ(session.Tallied(1), !c.rewrite);
    EXPECT_FALSE(session.Tally(1) && c.rewrite) << "a game that failed is not counted later";
    const GameResults first = session.Results(1);
    EXPECT_EQ(first.kills_tallied, !c.rewrite);
    int64_t kills = 0;
    for (const PlayerResult& p : first.players) kills += p.kills;
    EXPECT_EQ(kills, c.rewrite ? 0 : 5) << "no stale counts";
    for (const int64_t g : {2, 3}) EXPECT_TRUE(session.Tallied(g)) << g;
    if (c.remove) {
      // Followed, the last line waits for its line feed.
      EXPECT_TRUE(SameTables(Shown(Sequential(log.substr(0, log.rfind('\n') + 1), true)), Shown(session.Tables(0))));
    }
  }
}

// A mapped log is cut into chunks where they lie, and what the mapping
// cannot give in place (a line longer than a chunk, one past the longest a
// line may be, the unfinished last line) is read the copying way: the
// tables must be those of a plain read, for every kind of pass and across
// several logs.
TEST_F(LogSessionTest, AMappedLogBooksWhatAPlainReadBooks) {
  std::string log = SeveralGames(4);
  log.insert(log.find("  1:10 K;"), "  1:05 say;" + std::string(3000, 'x') + "\n");
  log.insert(log.rfind("  1:10 K;"), "  1:09 J;0;3;" + std::string(kMaxLineBytes + 100, 'y') + "\n");
  log += "\n" + SeveralGames(3);
  const std::vector<std::string> paths = {Write("a.log", log), Write("b.log", SeveralGames(5))};
  for (const Tallies tallies : {Tallies::InPass, Tallies::PerPlayer, Tallies::Never, Tallies::Late}) {
    for (const size_t chunk : {size_t{100}, size_t{1000}, size_t{4096}}) {
      SCOPED_TRACE(testing::Message() << "tallies " << static_cast<int>(tallies) << ", chunks of " << chunk);
      std::vector<GameTables> read;
      for (const bool mapped : {false, true}) {
        LogSession session({.tallies = tallies,
                            .releaseCompleteGames = false,
                            .mapFiles = mapped,
                            .parallelOptions = {.threads = 2, .chunkBytes = chunk}});
        ASSERT_TRUE(session.Open(paths));
        EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
        EXPECT_FALSE(session.Problem());
        for (size_t l = 0; l < paths.size(); ++l) read.push_back(Shown(session.Tables(l)));
      }
      for (size_t l = 0; l < paths.size(); ++l) {
        EXPECT_EQ(test::TablesDifference(read[l], read[paths.size() + l]), "") << paths[l];
      }
    }
  }
}

// A mapped log cut short while its chunks are read: the pages past its new
// end read as zeros, and no chunk that saw them is booked. The log has
// changed, and what was booked is what its first bytes hold.
TEST_F(LogSessionTest, AMappedLogCutShortWhileReadKeepsOnlyWhatItHeld) {
  std::string log;
  while (log.size() < 300000) log += SeveralGames(3) + "\n";
  const GameTables whole = Sequential(log, true);
  for (const int cutAt : {1, 2, 5}) {
    SCOPED_TRACE(testing::Message() << "cut short at chunk " << cutAt);
    const std::string path = Write("cut.log", log);
    LogSession session(
        {.releaseCompleteGames = false, .mapFiles = true, .parallelOptions = {.threads = 2, .chunkBytes = 16384}});
    ASSERT_TRUE(session.Open({path}));
    int taken = 0;
    session.FileForTesting(0).SetAfterReadHookForTesting([&] {
      if (++taken == cutAt) ::truncate(path.c_str(), 5000);
    });
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
    ASSERT_TRUE(session.Problem());
    EXPECT_EQ(session.Problem()->kind, ReadProblem::Kind::Changed);
    const GameTables& t = session.Tables(0);
    EXPECT_LT(t.GameCount, whole.GameCount);
    // Every game but the last one read is whole and as the log had it.
    for (int64_t g = 1; g < t.GameCount; ++g) {
      EXPECT_EQ(t.game(g).MapName, whole.game(g).MapName) << g;
      EXPECT_EQ(t.game(g).PlayerCount(), whole.game(g).PlayerCount()) << g;
      EXPECT_EQ(t.game(g).CellTallies().size(), whole.game(g).CellTallies().size()) << g;
    }
  }
}

TEST_F(LogSessionTest, AStopEndsTheReadAtWhatWasRead) {
  std::string log;
  while (log.size() < 100000) log += SeveralGames(3) + "\n";
  const std::string path = Write("big.log", log);
  for (const bool mapped : {false, true}) {
    SCOPED_TRACE(mapped ? "mapped" : "read");
    LogSession session({.mapFiles = mapped, .parallelOptions = {.threads = 2, .chunkBytes = 4096}});
    ASSERT_TRUE(session.Open({path}));
    EXPECT_EQ(session.Advance(LogSession::Clock::now()), LogSession::Step::Working);
    session.Stop();
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
    EXPECT_TRUE(session.FirstReadDone());
    EXPECT_FALSE(session.Problem());
    EXPECT_GT(session.GameCount(), 0);
    EXPECT_LT(session.GameCount(), Sequential(log, false).GameCount);
  }
}

TEST_F(LogSessionTest, ADamagedLogSaysWhyAndKeepsWhatWasRead) {
  std::string log;
  while (log.size() < 400000) log += SeveralGames(3) + "\n";
  const std::string packed = test::Gzip(log);
  const std::string path = Write("cut.log.gz", packed.substr(0, packed.size() / 2));
  LogSession session({.tallies = Tallies::Late});
  ASSERT_TRUE(session.Open({path}));
  EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
  ASSERT_TRUE(session.Problem());
  EXPECT_EQ(session.Problem()->kind, ReadProblem::Kind::Damaged);
  EXPECT_EQ(session.Problem()->path, path);
  EXPECT_GT(session.GameCount(), 0);
  for (int64_t g = 1; g <= session.GameCount(); ++g) EXPECT_TRUE(session.Tallied(g)) << "counted in the pass";
}

TEST_F(LogSessionTest, ReadingOnAfterAFailedLogReadsTheNextAndListsEachProblem) {
  std::string log;
  while (log.size() < 400000) log += SeveralGames(3) + "\n";
  const std::string packed = test::Gzip(log);
  const std::string cut = Write("cut.log.gz", packed.substr(0, packed.size() / 2));
  const std::string whole = Write("whole.log", SeveralGames(2));
  for (const bool readOn : {false, true}) {
    LogSession session({.tallies = Tallies::InPass, .readOnAfterProblem = readOn});
    ASSERT_TRUE(session.Open({cut, whole, cut}));
    EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Finished);
    ASSERT_TRUE(session.Problem());
    EXPECT_EQ(session.Problem()->log, 0u);
    if (!readOn) {
      EXPECT_EQ(session.Problems().size(), 1u);
      continue;
    }
    ASSERT_EQ(session.Problems().size(), 2u);
    EXPECT_EQ(session.Problems()[1].log, 2u);
    EXPECT_EQ(session.Tables(1).GameCount, 2);
    const GameLocation second = session.Locate(session.Tables(0).GameCount + 1);
    EXPECT_EQ(second.log, 1u);
    EXPECT_EQ(second.game, 1);
    EXPECT_EQ(second.logFileName, "whole.log");
  }
}

TEST_F(LogSessionTest, FollowingAfterTheFirstReadTakesTheLogAsItIsUntilThen) {
  // A file that shrank before the first read ended: for a window, what it
  // shows first has changed under it; for a follower it is a new start.
  const std::string full = LogBuilder().Game({.map = "one", .players = 2, .kills = 3}).Game({.map = "two"});
  for (const bool afterFirstRead : {false, true}) {
    SCOPED_TRACE(afterFirstRead);
    const std::string path = Write("shrunk.log", full);
    LogSession session({.tallies = Tallies::Late, .follow = true, .followAfterFirstRead = afterFirstRead});
    ASSERT_TRUE(session.Open({path}));
    fs::resize_file(path, full.size() / 2);
    const LogSession::Step step = session.AdvanceAll();
    if (afterFirstRead) {
      EXPECT_EQ(step, LogSession::Step::Finished);
      ASSERT_TRUE(session.Problem());
      EXPECT_EQ(session.Problem()->kind, ReadProblem::Kind::Changed);
    } else {
      EXPECT_EQ(step, LogSession::Step::Waiting);
      EXPECT_FALSE(session.Problem());
    }
  }

  // Read as it is, then followed from its end, with the last line waiting
  // for its line feed.
  const std::string path = Write("growing.log", full + "  9:00 InitGame: \\mapname\\thr");
  LogSession session({.tallies = Tallies::Late, .follow = true, .followAfterFirstRead = true});
  ASSERT_TRUE(session.Open({path}));
  EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Waiting);
  EXPECT_TRUE(session.FirstReadDone());
  EXPECT_EQ(session.GameCount(), 2);
  Append(path, "ee\n" + LogBuilder().Join("  9:01", 1, "Anna").Join("  9:01", 2, "Bert").Kill("  9:02", 1, 2).str());
  EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Waiting);
  ASSERT_EQ(session.GameCount(), 3);
  EXPECT_EQ(session.Results(3).map, "three");
  EXPECT_EQ(session.Results(3).players.at(1).kills, 1);  // Bert killed Anna
  fs::resize_file(path, 0);                              // from here on a new start, not a change
  Append(path, LogBuilder().Game({.map = "four"}).str());
  EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Waiting);
  EXPECT_FALSE(session.Problem());
  EXPECT_EQ(session.GameCount(), 4);
}

TEST_F(LogSessionTest, RegularFilesOnlyRefusesPipesAndDevicesWithoutWaiting) {
  // Opening a FIFO that has no writer would wait for one: the test would
  // hang if the session did.
  const std::string fifo = (dir_ / "pipe.log").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    LogSession session({.follow = true, .regularFilesOnly = true});
    const Expected<void> opened = session.Open({path});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "cannot read '" + path + "': not a regular file (a pipe or a device)");
  }

  // A followed log whose path becomes a FIFO: the FIFO is passed over, the
  // regular file that comes after it is read.
  const std::string path = Write("live.log", LogBuilder().Game({.map = "one", .players = 2}));
  LogSession session({.tallies = Tallies::Late, .follow = true, .regularFilesOnly = true});
  ASSERT_TRUE(session.Open({path}));
  EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Waiting);
  fs::rename(path, dir_ / "live.log.1");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Waiting);
  fs::remove(path);
  Write("live.log", LogBuilder().Game({.map = "two", .players = 2}));
  EXPECT_EQ(session.AdvanceAll(), LogSession::Step::Waiting);
  EXPECT_EQ(session.GameCount(), 2);
  EXPECT_FALSE(session.Problem());
}

}  // namespace
}  // namespace fragtally
