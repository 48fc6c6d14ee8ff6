// The pass fed in pieces, and the reader that feeds it: the tables must not
// depend on where pieces end, on compression, or on how the file is read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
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
  // Each join line gets a CR put in just before its LF: find(join) + join.size() - 1 is the
  // position of that LF. For "J;7f3a;5;Anna\n", 14 bytes long, the CR lands 13 bytes after the
  // match, so the line ends in CR LF.
  std::string log(test::kWorkedExample);
  for (const std::string_view join : {"J;7f3a;5;Anna\n", "J;c41d;2;Bert\n"}) {
    log.insert(log.find(join) + join.size() - 1, "\r");
  }
  // The second game's last line ends in a lone CR with no LF, so it is only booked once Finish()
  // runs.
  return log + "  9:56 InitGame: \\mapname\\next\\\n  9:57 J;0;3;Cyril\r";
}

// The reference reading: the whole text in one call, with its size given as the length of the log.
GameTables Whole(std::string_view text) {
  GameTables t;
  AnalyzeLog(t, text, static_cast<int64_t>(text.size()));
  return t;
}

// Feeds pieces of exactly `piece` bytes, except the last one, which substr cuts to what is left.
// Finish() then books any line still waiting for its LF.
GameTables InPieces(std::string_view text, size_t piece) {
  GameTables t;
  LogAnalyzer pass(t);
  for (size_t at = 0; at < text.size(); at += piece) pass.Feed(text.substr(at, piece));
  pass.Finish();
  return t;
}

using fragtally::test::Gzip;
using fragtally::test::LogBuilder;
using fragtally::test::ReadFile;
using fragtally::test::SameTables;

TEST(Streaming, EverySplitOfTheWorkedExampleGivesTheSameTables) {
  const std::string text = Arena();
  const std::string_view arena = text;
  const GameTables whole = Whole(arena);
  // Two games are expected: the worked example's game, and the one opened by the appended InitGame
  // line.
  ASSERT_EQ(whole.GameCount, 2);
  // Cyril's line has no LF, so this checks that the final unterminated line counts in the one-call
  // reading.
  ASSERT_EQ(whole.game(2).Slot(1).PlayerName, "Cyril");
  // Every cut from 0 to size is tried, inclusive, so either piece may be empty. Some cuts fall
  // between a CR and its LF.
  for (size_t cut = 0; cut <= arena.size(); ++cut) {
    GameTables t;
    LogAnalyzer pass(t);
    pass.Feed(arena.substr(0, cut));
    pass.Feed(arena.substr(cut));
    pass.Finish();
    ASSERT_TRUE(SameTables(whole, t)) << "cut at " << cut;
  }
  // Even splits as well, down to one byte at a time, so every line crosses many piece boundaries.
  for (const size_t piece : std::initializer_list<size_t>{1, 2, 3, 7, 64})
    ASSERT_TRUE(SameTables(whole, InPieces(arena, piece))) << piece;
}

TEST(Streaming, RealLogsInPiecesGiveTheSameTables) {
  std::string why;
  const fs::path folder = test::RealLogsFolder(&why);
  // Real logs are optional. When the folder is not found, the test is skipped with the reason that
  // RealLogsFolder wrote into `why`.
  if (folder.empty()) GTEST_SKIP() << why;
  for (const test::RealLog& log : test::RealLogs()) {
    const std::string text = ReadFile(folder / log.file);
    const GameTables whole = Whole(text);
    ASSERT_EQ(whole.GameCount, log.games) << log.file;
    // Pieces of 1 and 7 bytes cut lines everywhere. Pieces of 65536 bytes only rarely cut a line.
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
  // One record per onGameEnded call, taken at the moment of the call rather than after the whole
  // log is read.
  struct Seen {
    int64_t game;
    int64_t gameCount;  // what the tables held at that moment
    std::string endTime;
  };
  std::vector<Seen> seen;
  GameTables t;
  LogAnalyzer pass(t);
  // EndTime is read inside the callback, so it shows the game's state at the moment the end is
  // reported.
  pass.onGameEnded = [&](int64_t g) { seen.push_back({g, t.GameCount, t.game(g).EndTime}); };
  // One byte per Feed, so every report comes from the middle of a line that arrived in pieces.
  for (char c : log) pass.Feed(std::string_view(&c, 1));
  pass.Finish();
  // Game 0 holds lines before any InitGame and is never reported. The second ShutdownGame adds no
  // report, and the open game 4 is not reported by Finish().
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].game, 1);
  EXPECT_EQ(seen[0].gameCount, 1);
  EXPECT_EQ(seen[0].endTime, "0:02");
  EXPECT_EQ(seen[1].game, 2);
  EXPECT_EQ(seen[1].gameCount, 2);  // reported just before game 3 opens
  EXPECT_EQ(seen[1].endTime, "");
  EXPECT_EQ(seen[2].game, 3);
  // Game 3 (map c) is closed by the RestartGame line at 0:06, so its end time is set.
  EXPECT_EQ(seen[2].endTime, "0:06");
  // Four games opened: a, b, c and d.
  EXPECT_EQ(t.GameCount, 4);
}

// Kill lines with their weapons: what each slot's tallies must say.
TEST(Streaming, GamesLetGoOfAsTheyEndLeaveTheOthersAsTheyWere) {
  // Late lines after a closing line still book into the game they follow.
  const std::string log = LogBuilder()
                              .Game({.map = "a", .players = 3, .kills = 4})
                              .Join("  9:56", 7, "Late")
                              .Game({.map = "b", .players = 2, .kills = 2})
                              .Game({.map = "c", .players = 4, .kills = 9, .end = ""})
                              .Kill("  9:59", 1, 2);
  // The reference tables, with nothing released, for comparing the game left open.
  const GameTables whole = Whole(log);
  // Piece sizes of 1, 17 and the whole log, so game ends are reported from every kind of split.
  for (size_t piece : {size_t{1}, size_t{17}, log.size()}) {
    GameTables t;
    LogAnalyzer pass(t);
    std::vector<GameResults> ended;
    // Results are taken before the release, because ReleaseGamesUpTo(g) empties the tables that
    // ComputeGameResults reads.
    pass.onGameEnded = [&](int64_t g) {
      ended.push_back(ComputeGameResults(t, g));
      t.ReleaseGamesUpTo(g);
    };
    for (size_t at = 0; at < log.size(); at += piece) pass.Feed(std::string_view(log).substr(at, piece));
    pass.Finish();
    const GameTables& after = t;
    // Releasing does not lower GameCount. Game numbers stay as they were.
    ASSERT_EQ(after.GameCount, 3);
    EXPECT_EQ(after.game(1).PlayerCount(), 0) << "let go of";
    EXPECT_EQ(after.game(3).PlayerCount(), 4) << "the current game stays";
    // The open game's frag cell for slots 2 and 1 must equal the one from the reading with nothing
    // released.
    EXPECT_EQ(after.game(3).Frags(2, 1), whole.game(3).Frags(2, 1));
    // Only games a and b end. Game c has end "" and is still open when Finish() runs.
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].map, "a");
    EXPECT_EQ(ended[1].map, "b");
    EXPECT_EQ(ended[1].player_count, 2);
    // Game 2 was current when it ended; it goes at the next game's end.
    EXPECT_EQ(after.game(2).PlayerCount(), 2);
  }
  // Releasing with a bound past GameCount: game 2's tables are emptied, while game 3, the last
  // one, keeps its map name.
  GameTables t = Whole(log);
  t.ReleaseGamesUpTo(99);
  const GameTables& after = t;
  EXPECT_EQ(after.game(2).MapName, "");
  EXPECT_EQ(after.game(3).MapName, "c");
}

// Each K line names the victim before the attacker. For example, Anna's two kar98k_mp kills come
// from the 0:10 and 0:11 lines, which name Bert first.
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
  // Game 1 is the only game: InitGame at 0:00 up to ShutdownGame at 0:19.
  const GameTables t = Whole(log);
  const GameResults r = ComputeGameResults(t, 1);
  ASSERT_EQ(r.players.size(), 3u);
  using Counts = std::map<std::string, int64_t>;
  // Weapon name to count. A weapon listed twice would keep only its last count.
  auto counts = [](const std::vector<WeaponCount>& weapons) {
    Counts c;
    for (const auto& w : weapons) c[w.weapon] = w.count;
    return c;
  };
  // Worked from the lines above. Cid's three mp44_mp deaths include the MOD_SUICIDE line at 0:18.
  // Bert's one team kill is the 0:13 line; the 0:18 line between the same blue pair adds none.
  // Anna's two headshots are 0:10 by location and 0:11 by means.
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
  // Players are expected in slot order: Anna, Bert, Cid.
  for (size_t i = 0; i < 3; ++i) {
    const PlayerResult& p = r.players[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(p.display_name, expected[i].name);
    EXPECT_EQ(counts(p.weapons), expected[i].weapons);
    EXPECT_EQ(counts(p.killed_by), expected[i].killedBy);
    EXPECT_EQ(p.headshots, expected[i].headshots);
    EXPECT_EQ(p.team_kills, expected[i].teamKills);
    // Kills and deaths must equal the sums of the per-weapon lists. World deaths and suicides show
    // up in killed_by only.
    int64_t kills = 0, deaths = 0;
    for (const auto& w : p.weapons) kills += w.count;
    for (const auto& w : p.killed_by) deaths += w.count;
    EXPECT_EQ(kills, p.kills);
    EXPECT_EQ(deaths, p.deaths);
  }
  // Cells sorted by attacker, victim, weapon.
  std::vector<std::tuple<int, int, std::string, int64_t>> cells;
  // Only kills between two players make cells. The world death, the grenade suicide and the
  // MOD_SUICIDE line at 0:18 leave none, which is why Bert has just one mp44_mp cell against Cid.
  for (const auto& f : r.frag_weapons) cells.emplace_back(f.attacker, f.victim, f.weapon, f.count);
  EXPECT_EQ(cells, (std::vector<std::tuple<int, int, std::string, int64_t>>{{1, 2, "kar98k_mp", 2},
                                                                            {1, 3, "colt_mp", 1},
                                                                            {1, 3, "mp44_mp", 1},
                                                                            {2, 1, "mp44_mp", 1},
                                                                            {2, 3, "mp44_mp", 1}}));
  // kar98k_mp, with 2 kills, comes ahead of colt_mp and mp44_mp, which have 1 each.
  EXPECT_EQ(MostUsedFirst(r.players[0].weapons).front().weapon, "kar98k_mp");
}

// The same sum rules as the small game, checked over every game and every player of the real logs.
TEST(Weapons, RealLogsAddUp) {
  std::string why;
  const fs::path folder = test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  for (const test::RealLog& log : test::RealLogs()) {
    const fs::path path = folder / log.file;
    const GameTables t = Whole(ReadFile(path));
    int64_t headshots = 0;
    for (int64_t g = 1; g <= t.GameCount; ++g) {
      const GameResults r = ComputeGameResults(t, g);
      for (const PlayerResult& p : r.players) {
        int64_t kills = 0, deaths = 0;
        for (const auto& w : p.weapons) kills += w.count;
        for (const auto& w : p.killed_by) deaths += w.count;
        EXPECT_EQ(kills, p.kills) << path.filename() << " game " << g << " slot " << p.slot;
        EXPECT_EQ(deaths, p.deaths) << path.filename() << " game " << g << " slot " << p.slot;
        // A player's headshots never exceed that player's kills.
        EXPECT_LE(p.headshots + 0, p.kills);
        headshots += p.headshots;
      }
    }
    EXPECT_GT(headshots, 0) << path.filename() << ": every one of these logs has headshots";
  }
}

// Each test gets its own empty folder to write logs into. It is removed again after the test.
class Reading : public testing::Test {
 protected:
  void SetUp() override {
    // The test name and the process id keep folders apart when tests run side by side.
    dir_ = fs::path(testing::TempDir()) /
           ("fragtally_read_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    // Clears anything left over from an earlier run that stopped before TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode writes the bytes unchanged, CR included. The temporary stream is closed at the end
  // of the statement, so the file is complete before its path is returned.
  fs::path Write(const std::string& name, std::string_view bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Reads a file to its end into fresh tables; returns how reading ended.
  LogFile::State Analyse(const fs::path& path, GameTables& t, LogFile* file = nullptr) {
    // A LogFile of its own is used unless the caller passes one in to inspect afterwards, for
    // example its Problem().
    LogFile own;
    LogFile& f = file ? *file : own;
    std::string error;
    // On a failed open, the failure is recorded and Failed is returned with the tables untouched.
    if (!f.Open(path.string(), error)) {
      ADD_FAILURE() << error;
      return LogFile::State::Failed;
    }
    LogAnalyzer pass(t);
    while (f.state() == LogFile::State::Reading) pass.Feed(f.Read());
    pass.Finish();
    // The state that stopped the loop: End, Damaged, Changed or Failed, as the tests expect.
    return f.state();
  }

  fs::path dir_;
};

// A log big enough for several reads of the reader's buffer.
std::string BigLog() {
  // Games are appended until the log reaches 3 MiB (3,145,728 bytes). Each game has an InitGame
  // line, 12 joins, 400 kills and a ShutdownGame line. The log is a few reads long, and
  // FaultsAtEveryPointOfARead needs it to stay under 4 MiB.
  std::string log;
  int minute = 0;
  while (log.size() < (3u << 20)) {
    log += std::to_string(minute) + ":00 InitGame: \\mapname\\m" + std::to_string(minute % 7) + "\\\n";
    for (int id = 0; id < 12; ++id) log += std::to_string(minute) + ":01 J;0;" + std::to_string(id) + ";P\n";
    for (int k = 0; k < 400; ++k) {
      // The victim id is k % 12 and the attacker id is (k * 7) % 12, giving a mix of pairs. For
      // even k the two ids are equal.
      log += std::to_string(minute) + ":02 K;0;" + std::to_string(k % 12) + ";a;V;0;" + std::to_string((k * 7) % 12) +
             ";b;A;gun" + std::to_string(k % 3) + ";10;MOD_RIFLE;head\n";
    }
    log += std::to_string(minute) + ":09 ShutdownGame:\n";
    ++minute;
  }
  return log;
}

// The tables must come out the same whatever container the log is in.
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

// Each kind of damage must stop reading as Damaged, with a problem given and the games read before
// it kept.
TEST_F(Reading, DamagedGzipKeepsWhatWasRead) {
  const std::string log = BigLog();
  const std::string packed = Gzip(log);
  std::string flipped = packed;
  // XOR with 0x55 changes one byte in the middle of the compressed data.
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
    // Damage can only lose games, never add them.
    EXPECT_LE(t.GameCount, Whole(log).GameCount) << c.name;
  }
}

// The file changes between the first and second read: in one round it is truncated, in the other
// it is replaced.
TEST_F(Reading, AFileThatShrinksBetweenTwoReadsStopsAtWhatWasRead) {
  const std::string log = BigLog();
  for (const bool replace : {false, true}) {
    const fs::path path = Write("shrinks.log", log);
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path.string(), error)) << error;
    int reads = 0;
    // The hook runs after each read. It acts only after the second one.
    file.SetAfterReadHookForTesting([&] {
      if (++reads != 2) return;
      if (replace) {
        // Renamed away and a new file put in its place, as log rotation does.
        fs::rename(path, dir_ / "old.log");
        Write("shrinks.log", "0:00 InitGame: \\mapname\\new\\\n");
      } else {
        // Truncated in place to 1000 bytes, which is less than the first read already took.
        fs::resize_file(path, 1000);
      }
    });
    GameTables t;
    LogAnalyzer pass(t);
    std::string fed;
    // Reads until an empty piece, which is how Read() signals that reading has stopped.
    for (std::string_view piece = file.Read(); !piece.empty(); piece = file.Read()) {
      fed += piece;
      pass.Feed(piece);
    }
    pass.Finish();
    EXPECT_EQ(file.state(), LogFile::State::Changed) << (replace ? "replaced" : "truncated");
    // What was fed must be a prefix of the log: nothing from the shorter or new file gets in.
    EXPECT_EQ(fed, log.substr(0, fed.size()));
    // A read of 1 MiB is expected here. Only the first read's bytes count, since the second read
    // met the change.
    EXPECT_EQ(fed.size(), 1u << 20) << "the first read is kept, the second is not trusted";
    EXPECT_TRUE(SameTables(Whole(fed), t));
  }
}

// What can be mapped: a plain regular file that nothing was read of. The
// mapped bytes are the file's; reading goes on after them with read().
TEST_F(Reading, MappingAPlainFileAndReadingOnAfterIt) {
  const std::string log = BigLog();
  const fs::path path = Write("mapped.log", log);
  {
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path.string(), error)) << error;
    // Map() only succeeds on the first call.
    ASSERT_TRUE(file.Map());
    EXPECT_FALSE(file.Map()) << "once";
    // The mapping holds the whole file as it was when it was mapped.
    ASSERT_EQ(file.InPlace(), log);
    // Consuming 1000 mapped bytes moves the file position, so read() goes on from byte 1000.
    file.Consume(1000);
    EXPECT_EQ(file.FilePosition(), 1000);
    EXPECT_TRUE(file.Intact(log.substr(0, 1000)));
    // Written after the mapping: read after it, copied.
    std::ofstream(path, std::ios::binary | std::ios::app) << "9:00 ShutdownGame:\n";
    std::string rest;
    for (std::string_view piece = file.Read(); !piece.empty(); piece = file.Read()) rest += piece;
    EXPECT_EQ(file.state(), LogFile::State::End);
    EXPECT_EQ(rest, log.substr(1000) + "9:00 ShutdownGame:\n");
    // Once reading goes on with read(), nothing is left in place.
    EXPECT_TRUE(file.InPlace().empty());
    file.Unmap();
  }
  const fs::path gz = Write("mapped.log.gz", Gzip(log));
  const fs::path empty = Write("empty.log", "");
  // Cases where Map() must refuse: gzip data, an empty file, and a file already read from.
  for (const auto& [what, name, readFirst] :
       {std::tuple{"gzip", gz, false}, std::tuple{"empty", empty, false}, std::tuple{"read already", path, true}}) {
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.Open(name.string(), error)) << error;
    if (readFirst) file.Read();
    EXPECT_FALSE(file.Map()) << what;
    EXPECT_TRUE(file.InPlace().empty()) << what;
  }
  // Stdin is pointed at a pipe's read end so that "-" opens a pipe. The old stdin is saved with
  // dup to be put back afterwards.
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const int saved = ::dup(STDIN_FILENO);
  ::dup2(pipe[0], STDIN_FILENO);
  {
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.Open("-", error)) << error;
    EXPECT_FALSE(file.Map()) << "a pipe";
  }
  ::dup2(saved, STDIN_FILENO);
  // Closes the saved copy and both ends of the pipe once stdin is restored.
  for (const int fd : {saved, pipe[0], pipe[1]}) ::close(fd);
}

// A mapped file cut short under the reader: touching a page past its new
// end must neither end the program nor pass for the file's bytes.
TEST_F(Reading, AMappedFileCutShortReadsAsChangedNotAsACrash) {
  // Both rounds must end as Changed, with nothing crashing and nothing from the new file taken as
  // the log.
  const std::string log = BigLog();
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "truncated");
    const fs::path path = Write("cut.log", log);
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path.string(), error)) << error;
    ASSERT_TRUE(file.Map());
    // The whole mapped file, consumed at once, so every mapped byte has been handed out before the
    // change.
    const std::string_view bytes = file.InPlace();
    file.Consume(bytes.size());
    if (replace) {
      fs::rename(path, dir_ / "old.log");
      Write("cut.log", "0:00 InitGame: \\mapname\\new\\\n");
    } else {
      // After truncating to 5000 bytes, the byte halfway through the old size lies past the end of
      // the file. Reading it through volatile forces a real load of the page.
      fs::resize_file(path, 5000);
      const size_t past = bytes.size() / 2;
      volatile const char* touch = bytes.data() + past;
      EXPECT_EQ(*touch, '\0') << "a page of zeros in place of the one that went";
    }
    // Intact must reject the bytes handed out once the file under them is gone or shorter.
    EXPECT_FALSE(file.Intact(bytes));
    EXPECT_EQ(file.state(), LogFile::State::Changed);
    EXPECT_EQ(file.Problem(), "the file changed while it was read");
    EXPECT_TRUE(file.InPlace().empty());
    EXPECT_EQ(file.Read(), "");
  }
}

// Only the pages of a guarded mapping are taken care of: a bus error
// anywhere else still ends the program.
TEST_F(Reading, ABusErrorOutsideTheMappingsStillEndsTheProgram) {
  // Map() is called only so that the bus-error handler is installed.
  const fs::path path = Write("other.log", BigLog());
  LogFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path.string(), error)) << error;
  ASSERT_TRUE(file.Map());  // the handler is in place
  const fs::path other = Write("unguarded.bin", std::string(1 << 16, 'x'));
  // In the death-test child, a file mapped outside LogFile is cut to zero length and the byte at
  // 32 KiB is read, which raises a bus error. The empty pattern accepts any output on stderr, and
  // printing the byte forces the read.
  EXPECT_DEATH(
      {
        const int fd = ::open(other.c_str(), O_RDONLY);
        void* at = ::mmap(nullptr, 1 << 16, PROT_READ, MAP_PRIVATE, fd, 0);
        fs::resize_file(other, 0);
        std::fprintf(stderr, "%d\n", static_cast<const volatile char*>(at)[1 << 15]);
      },
      "");
}

// Open failures give the standard error texts for a missing path and a directory. The same LogFile
// is used for both attempts.
TEST_F(Reading, OpenErrors) {
  std::string error;
  LogFile file;
  EXPECT_FALSE(file.Open((dir_ / "missing.log").string(), error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(file.Open(dir_.string(), error));
  EXPECT_EQ(error, "Is a directory");
}

TEST_F(Reading, FollowingAGrowingTruncatedAndReplacedLog) {
  // The log starts mid-line: "An" is not yet followed by a line feed.
  const fs::path path = Write("live.log", "0:00 InitGame: \\mapname\\a\\\n0:01 J;0;1;An");
  LogFile file;
  // Following is switched on before Open.
  file.SetFollowing(true);
  std::string error;
  ASSERT_TRUE(file.Open(path.string(), error)) << error;
  GameTables t;
  LogAnalyzer pass(t);
  // Reads everything there is until the state leaves Reading, then polls for more.
  auto drain = [&] {
    while (file.state() == LogFile::State::Reading) pass.Feed(file.Read());
  };
  auto append = [&](std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  drain();
  // Nothing has been written since, so Poll reports Nothing.
  EXPECT_EQ(file.Poll(), LogFile::PollResult::Nothing);
  EXPECT_EQ(t.game(1).PlayerCount(), 0);  // the half-written line waits

  // Completes Anna's line and closes game 1.
  append("na\n0:02 ShutdownGame:\n");
  EXPECT_EQ(file.Poll(), LogFile::PollResult::Grown);
  drain();
  EXPECT_EQ(t.game(1).Slot(1).PlayerName, "Anna");

  // copytruncate: the same file, emptied, written on from its start.
  fs::resize_file(path, 0);
  append("0:00 InitGame: \\mapname\\b\\\n");
  // The file is shorter than what was read, so Poll reports Restarted and reading goes on from the
  // start, opening game 2.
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

  // Once the path is gone and nothing takes its place, Poll reports Gone.
  fs::remove(path);
  EXPECT_EQ(file.Poll(), LogFile::PollResult::Gone);
}

// Faults put into a read of the file by standing in for read(2): right
// before or right after call n, at every call of a read of a file of a
// few buffers, so no point of a read goes untried.
TEST_F(Reading, FaultsAtEveryPointOfARead) {
  // Each fault is tried before and after each of the five reads, on a fresh copy of the log.
  const std::string log = BigLog();
  const GameTables whole = Whole(log);
  enum class Expect { Whole, Prefix };
  struct Fault {
    const char* what;
    LogFile::State state;
    Expect expect;
    // Does the fault; returns -1 (with errno set) for a read that fails
    // instead, else 0 and the read is done as usual.
    std::function<int(const fs::path& path)> act;
  };
  // A file that is deleted, and an EAGAIN, are expected to still give the whole log. The other
  // faults leave a trusted prefix and a stated problem.
  const Fault faults[] = {
      {"cut short ahead of the position", LogFile::State::Changed, Expect::Prefix,
       [&](const fs::path& path) {
         fs::resize_file(path, log.size() - 100);
         return 0;
       }},
      {"cut short behind the position", LogFile::State::Changed, Expect::Prefix,
       [](const fs::path& path) {
         fs::resize_file(path, 1000);
         return 0;
       }},
      {"deleted", LogFile::State::End, Expect::Whole,
       [](const fs::path& path) {
         // The descriptor that is already open keeps the unlinked file readable, so reading ends
         // normally.
         fs::remove(path);
         return 0;
       }},
      {"replaced by a new file", LogFile::State::Changed, Expect::Prefix,
       [](const fs::path& path) {
         fs::rename(path, path.string() + ".1");
         std::ofstream(path, std::ios::binary) << "0:00 InitGame: \\mapname\\new\\\n";
         return 0;
       }},
      {"EIO", LogFile::State::Failed, Expect::Prefix,
       [](const fs::path&) {
         errno = EIO;
         return -1;
       }},
      {"EAGAIN", LogFile::State::End, Expect::Whole,
       [](const fs::path&) {
         errno = EAGAIN;
         return -1;
       }},
  };
  // Four reads of a mebibyte give the log, a fifth finds its end.
  ASSERT_GT(log.size(), 3u << 20);
  // With 1 MiB reads, a log between 3 and 4 MiB takes four reads that return data and a fifth that
  // returns 0.
  ASSERT_LT(log.size(), 4u << 20);
  for (const Fault& fault : faults) {
    for (int call = 1; call <= 5; ++call) {
      for (const bool before : {true, false}) {
        // A failed read cannot come after the read.
        if (!before && fault.state == LogFile::State::Failed) continue;
        // After a read that succeeded, EAGAIN's action only sets errno, and the read's count is
        // returned as usual, so no fault would be made.
        if (!before && std::string(fault.what) == "EAGAIN") continue;
        SCOPED_TRACE(std::string(fault.what) + (before ? ", before" : ", after") + " read " + std::to_string(call));
        // A new file each round, and any .1 left by the replace fault from an earlier round is
        // removed.
        const fs::path path = Write("faulty.log", log);
        fs::remove(dir_ / "faulty.log.1");
        LogFile file;
        std::string error;
        ASSERT_TRUE(file.Open(path.string(), error)) << error;
        int calls = 0;
        int64_t positionAtFault = -1;
        // Stands in for read(2). It counts calls, and on the chosen call it records the file
        // position and then acts, either before or after the real read. If the action fails before
        // the read, the read is skipped and -1 is returned.
        file.SetReadForTesting([&](int fd, char* buffer, size_t size) -> ssize_t {
          if (++calls == call && before) {
            positionAtFault = file.FilePosition();
            if (fault.act(path) < 0) return -1;
          }
          const ssize_t n = ::read(fd, buffer, size);
          if (calls == call && !before) {
            positionAtFault = file.FilePosition();
            fault.act(path);
          }
          return n;
        });
        GameTables t;
        LogAnalyzer pass(t);
        std::string fed;
        while (file.state() == LogFile::State::Reading) {
          const std::string_view piece = file.Read();
          fed += piece;
          pass.Feed(piece);
        }
        pass.Finish();
        // Every call number up to 5 is reached, the fifth being the read that finds the end.
        ASSERT_GE(positionAtFault, 0) << "the fault was put in";
        EXPECT_EQ(file.state(), fault.state) << file.Problem();
        EXPECT_EQ(fed, log.substr(0, fed.size()));
        if (fault.expect == Expect::Whole) {
          EXPECT_EQ(fed.size(), log.size());
          EXPECT_TRUE(SameTables(whole, t));
        } else {
          // Nothing read after the fault is taken: the read that met it
          // is not trusted.
          EXPECT_LE(static_cast<int64_t>(fed.size()), positionAtFault);
          EXPECT_FALSE(file.Problem().empty());
          // The tables must be exactly those of the prefix that was fed, read in one call.
          EXPECT_TRUE(SameTables(Whole(fed), t));
        }
      }
    }
  }
}

// The game tables without where each game starts among the bytes, to
// compare logs whose lines differ in length.
GameTables WithoutOffsets(GameTables t) {
  // Games 0 through GameCount get a StartOffset of -1, since cutting a long line moves every later
  // game's byte offset.
  for (int64_t g = 0; g <= t.GameCount; ++g) t.game(g).StartOffset = -1;
  return t;
}

// A join line of size bytes before its line feed; its name is all that
// makes it long.
std::string LongJoin(int id, size_t size) {
  // For a one-digit id the head is 13 bytes. The name pads the line to `size` bytes, which must be
  // at least that.
  const std::string head = "  0:01 J;0;" + std::to_string(id) + ";";
  return head + std::string(size - head.size(), 'n');
}

// Trailing zero bytes after the gzip data are accepted as a clean end. Anything else after them is
// Damaged. Either way, the whole log is read.
TEST_F(Reading, WhatComesAfterTheStream) {
  const std::string log = BigLog();
  const std::string packed = Gzip(log);
  const GameTables whole = Whole(log);
  struct Case {
    const char* what;
    std::string bytes;
    LogFile::State state;
  } cases[] = {
      {"trailing zeros", packed + std::string(4096, '\0'), LogFile::State::End},
      {"a buffer of trailing zeros and more", packed + std::string((1u << 20) + 17, '\0'), LogFile::State::End},
      {"two members, then zeros", Gzip(log.substr(0, 1000)) + Gzip(log.substr(1000)) + std::string(3, '\0'),
       LogFile::State::End},
      {"trailing junk", packed + "junk", LogFile::State::Damaged},
      {"zeros, then junk", packed + std::string(10, '\0') + "junk", LogFile::State::Damaged},
      {"zeros, then another member", packed + std::string(10, '\0') + Gzip("x"), LogFile::State::Damaged},
  };
  for (const Case& c : cases) {
    GameTables t;
    LogFile file;
    EXPECT_EQ(Analyse(Write("log.gz", c.bytes), t, &file), c.state) << c.what;
    EXPECT_TRUE(SameTables(whole, t)) << c.what << ": the whole log is read either way";
  }
}

TEST_F(Reading, AnOverlongLineKeepsItsFirst64KiB) {
  const std::string game = LogBuilder().Init("  0:00", "a").Join("  0:01", 1, "Anna").Kill("  0:02", 1, 2);
  const std::string end = LogBuilder().Shutdown("  0:09");
  // The cap on a line that the pass keeps.
  const size_t kept = kMaxLineBytes;
  struct Case {
    const char* what;
    std::string log;
    // In the "just over" and "most that is kept" cases, the CR before the LF is left out of `cut`
    // as well. For example, a line of kept + 1 bytes plus CR LF is expected to read like a line of
    // kept bytes plus LF.
    std::string cut;  // the same log, its long lines cut as the pass keeps them
  } cases[] = {
      {"at the start", LongJoin(3, 3 * kept) + "\n" + game + end, LongJoin(3, kept) + "\n" + game + end},
      {"in the middle", game + LongJoin(3, 200000) + "\n" + end, game + LongJoin(3, kept) + "\n" + end},
      {"just over", game + LongJoin(3, kept + 1) + "\r\n" + end, game + LongJoin(3, kept) + "\n" + end},
      {"of the most that is kept", game + LongJoin(3, kept - 1) + "\r\n" + end,
       game + LongJoin(3, kept - 1) + "\n" + end},
      {"at the end, without a line feed", game + LongJoin(3, (1u << 20) * 3 + 5), game + LongJoin(3, kept)},
      {"several", game + LongJoin(3, 70000) + "\n" + LongJoin(4, 2 * kept) + "\n" + end + LongJoin(5, 90000),
       game + LongJoin(3, kept) + "\n" + LongJoin(4, kept) + "\n" + end + LongJoin(5, kept)},
  };
  for (const Case& c : cases) {
    // Offsets are dropped because the cut lines are shorter than those in the log.
    const GameTables expected = WithoutOffsets(Whole(c.cut));
    ASSERT_EQ(expected.GameCount, 1) << c.what;
    for (const bool packed : {false, true}) {
      GameTables t;
      LogFile file;
      EXPECT_EQ(Analyse(Write("long.log", packed ? Gzip(c.log) : c.log), t, &file), LogFile::State::End) << c.what;
      EXPECT_TRUE(SameTables(expected, WithoutOffsets(t))) << c.what << (packed ? ", gzip" : "");
    }
    // Piece sizes on either side of 65536, so the cap is met at every alignment with the pieces.
    for (const size_t piece : {size_t{1000}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{1} << 20}) {
      EXPECT_TRUE(SameTables(Whole(c.log), InPieces(c.log, piece))) << c.what << ", pieces of " << piece;
    }
  }
  // The name is what is left of the first 64 KiB after the line's head.
  const GameTables t = Whole(game + LongJoin(3, 200000) + "\n");
  // The name keeps what the cap leaves after the 13-byte head "  0:01 J;0;3;".
  EXPECT_EQ(t.game(1).Slot(3).PlayerName.size(), kept - std::string("  0:01 J;0;3;").size());
}

// 64 MiB of zero bytes with no line feed: the pass must keep only one capped line and not the
// whole run.
TEST(Streaming, ALineWithoutLineFeedsKeepsNoMoreThanALine) {
  GameTables t;
  LogAnalyzer pass(t);
  const std::string zeros(1u << 20, '\0');
  for (int i = 0; i < 64; ++i) pass.Feed(zeros);
  EXPECT_EQ(pass.Where().unfinishedLine.size(), kMaxLineBytes);
  // BytesFed counts every byte fed, including those dropped past the cap: 64 << 20 = 67,108,864.
  EXPECT_EQ(pass.BytesFed(), 64 << 20);
  EXPECT_EQ(pass.Where().unfinishedLineStart, 0);
  // The LF ends the capped line. The next line begins one byte later.
  pass.Feed("\n  0:00 InitGame: \\mapname\\after\\\n");
  EXPECT_EQ(t.GameCount, 1);
  // StartOffset counts the dropped bytes too: 67,108,864 + 1 = 67,108,865.
  EXPECT_EQ(t.game(1).StartOffset, (64 << 20) + 1);
}

}  // namespace
}  // namespace fragtally
