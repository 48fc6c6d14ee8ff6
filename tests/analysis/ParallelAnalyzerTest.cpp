/*
 * Checks that the chunked, multi-threaded analyzer books exactly the tables and game-end order of
 * the one-pass LogAnalyzer, and that TallyGameKills rebuilds untallied games to match.
 * BoundaryCases supplies small logs built around lines that chunks may split, and kPassKinds
 * supplies the three option sets. Every test first builds the expected tables with a sequential
 * pass, then runs the parallel form and compares the two. The parallel form is run on whole
 * strings, on reads in uneven pieces through ReadOf, and as a parallel read up to some byte handed
 * on to a sequential LogAnalyzer (AnalyzeThenGoOn, TallyLater). The logs include overlong lines,
 * real server logs and more weapons than the passes index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnalyzeLog.h"
#include "ParallelAnalyzer.h"
#include "SameTables.h"
#include "TablesDifference.h"
#include "TestLogs.h"

namespace fragtally {
namespace {

using test::SameTables;
using test::TablesDifference;

using test::LogBuilder;

// One test log; what names it in failure messages, so each name should be distinct within its
// list.
struct Case {
  const char* what;
  std::string log;
};

// Every kind of pass must give the sequential tables: with kill tallies,
// with kills counted by attacker alone, and without tallies.
struct PassKind {
  // Given unchanged to both the sequential and the parallel pass, so each comparison is between
  // passes with the same settings.
  AnalyzerOptions options;
  const char* what;  // said after a failure
};
// The first entry uses default options and adds nothing to messages; the other two each change one
// option away from the default.
const PassKind kPassKinds[] = {
    {{}, ""},
    {{.killsByVictim = false}, ", kills by attacker"},
    {{.tallyKills = false}, ", no tallies"},
};

// Small logs whose lines fall on either side of a chunk boundary, wherever
// it is put; each is analysed at many chunk sizes from one byte up.
std::vector<Case> BoundaryCases() {
  // Forty kills in one game, so at small chunk sizes the game spans many chunks and most of them
  // start and end inside it.
  LogBuilder longGame;
  longGame.Init("  0:00", "long");
  for (int i = 0; i < 40; ++i) {
    // Ids include 0 and self-kills: at i = 0 and i = 5 both ids are 0, and at i = 1 they are 1 and
    // 3. The weapon is bar_mp when i is a multiple of 7, and the kill is a head shot when i is a
    // multiple of 4.
    longGame.Kill("  0:10", i % 5, (i * 3) % 5, i % 7 == 0 ? "bar_mp" : "kar98k_mp",
                  i % 4 == 0 ? "MOD_HEAD_SHOT" : "MOD_RIFLE_BULLET", "torso_upper");
  }
  longGame.Shutdown("  9:00");

  // The CR LF case is a raw string instead of a builder log, so it can hold an empty CR LF line
  // and a last line with no line feed. The other cases are built with LogBuilder and turned into
  // strings.
  return {
      {"a boundary inside a game", LogBuilder()
                                       .Init("  0:00", "a")
                                       .Join("  0:01", 1, "Anna")
                                       .Join("  0:02", 2, "Bert")
                                       .Kill("  0:03", 2, 1, "kar98k_mp")
                                       .Kill("  0:04", 1, 2, "mp44_mp", "MOD_PISTOL_BULLET", "head")
                                       .Kill("  0:05", 2, 1, "kar98k_mp")
                                       .Quit("  0:06", 2, "Bert")
                                       .Shutdown("  0:09")},
      {"a game that spans three chunks and more", longGame},
      {"an id that joins in one chunk and kills in the next", LogBuilder()
                                                                  .Init("  0:00", "b")
                                                                  .Join("  0:01", 4, "Dana")
                                                                  .Line("  0:01 say;0;4;Dana;hello there, everybody")
                                                                  .Kill("  0:02", 5, 4, "thompson_mp")
                                                                  .Kill("  0:03", 4, 5, "thompson_mp")
                                                                  .Join("  0:04", 5, "Late")
                                                                  .Shutdown("  0:05")},
      {"a quit before a join", LogBuilder()
                                   .Init("  0:00", "c")
                                   .Quit("  0:01", 7, "Ghost")
                                   .Join("  0:02", 7, "Ghost")
                                   .Kill("  0:03", 8, 7, "kar98k_mp")
                                   .Quit("  0:04", 8, "Eve")
                                   .Quit("  0:05", 7, "Ghost")
                                   .Join("  0:06", 7, "Again")
                                   .Shutdown("  0:07")},
      {"a game that closes in the next chunk", LogBuilder()
                                                   .Init("  0:00", "d")
                                                   .Join("  0:01", 1, "Anna")
                                                   .Kill("  0:02", 1, -1, "none", "MOD_FALLING", "none")
                                                   .Join("  0:03", 2, "Bert")
                                                   .Shutdown("  0:09")
                                                   .Init(" 10:00", "e")
                                                   .Join("  10:01", 2, "Bert")},
      {"a closing line, then a late join", LogBuilder()
                                               .Init("  0:00", "f")
                                               .Join("  0:01", 1, "Anna")
                                               .Shutdown("  0:02")
                                               .Join("  0:03", 3, "AfterEnd")
                                               .Kill("  0:04", 1, 3, "bar_mp")
                                               .Line("  0:05 RestartGame:")
                                               .Join("  0:06", 4, "Later")
                                               .Quit("  0:07", 1, "Anna")},
      {"quits that land on slot 0 and quits after the end", LogBuilder()
                                                                .Init("  0:00", "g")
                                                                .Join("  0:01", 1, "Anna")
                                                                .Quit("  0:02", 9, "Nobody")
                                                                .Quit("  0:03", 300, "Far")
                                                                .Quit("  0:04", 9, "Nobody")
                                                                .Quit("  0:05", 1, "Anna")
                                                                .Join("  0:06", 9, "Nine")
                                                                .Quit("  0:07", 40000, "TooFar")
                                                                .Quit("  0:08", 1, "Anna")
                                                                .Shutdown("  0:09")
                                                                .Quit("  0:10", 1, "Anna")
                                                                .Quit("  0:11", 12, "Twelve")
                                                                .Line("  0:12 Q;0;x;NaN")},
      {"ids outside 0 to 255", LogBuilder()
                                   .Join("  0:00", 300, "Early")
                                   .Init("  0:01", "s")
                                   .Join("  0:02", 256, "Far")
                                   .Kill("  0:03", 1, 999)
                                   .Kill("  0:04", -1, 2)
                                   .Join("  0:05", 1, "Anna")
                                   .Init("  1:00", "t")
                                   .Kill("  1:01", 1000, 1)},
      {"closing lines and quits without a time stamp", LogBuilder()
                                                           .Init("  0:00", "h")
                                                           .Join("  0:01", 1, "Anna")
                                                           .Line("   Q;0;1;Anna")
                                                           .Join("  0:02", 2, "Bert")
                                                           .Line("   ShutdownGame:")
                                                           .Shutdown("  0:03")
                                                           .Line("   Q;0;2;Bert")
                                                           .Join("  0:04", 3, "Cleo")
                                                           .Shutdown("  0:05")},
      {"lines before the first game, and a game without players", LogBuilder()
                                                                      .Join("  0:00", 1, "Early")
                                                                      .Kill("  0:01", 1, 2, "kar98k_mp")
                                                                      .Quit("  0:02", 5, "Gone")
                                                                      .Shutdown("  0:03")
                                                                      .Init("  1:00", "i")
                                                                      .Shutdown("  1:01")
                                                                      .Init("  2:00", "j")
                                                                      .Join("  2:01", 1, "A")},
      {"no game-opening line at all", LogBuilder()
                                          .Join("  0:01", 1, "Anna")
                                          .Kill("  0:02", 2, 1, "bar_mp")
                                          .Shutdown("  0:03")
                                          .Join("  0:04", 3, "Cleo")
                                          .Quit("  0:05", 2, "Bert")
                                          .Line("  0:06 RestartGame:")},
      {"games that open without a closing line", LogBuilder()
                                                     .Init("  0:00", "k")
                                                     .Join("  0:01", 1, "Anna")
                                                     .Init("  1:00", "l")
                                                     .Join("  1:01", 1, "Anna")
                                                     .Kill("  1:02", 1, 1, "frag_grenade_mp", "MOD_SUICIDE")
                                                     .Init("  2:00", "m")},
      {"weapons first met in later games", LogBuilder()
                                               .Init("  0:00", "n")
                                               .Kill("  0:01", 1, 2, "w_one")
                                               .Kill("  0:02", 2, 1, "w_two")
                                               .Shutdown("  0:03")
                                               .Init("  1:00", "o")
                                               .Kill("  1:01", 1, 2, "w_three")
                                               .Kill("  1:02", 1, 2, "w_one")
                                               .Kill("  1:03", 2, 3, "w_four")
                                               .Shutdown("  1:04")},
      {"team kills, head shots and modded kill lines",
       LogBuilder()
           .Init("  0:00", "p")
           .Line("  0:01 K;0;1;axis;Fig;0;3;axis;Tea;mg42_mp;90;MOD_HEAD_SHOT;head;1,2,3;4,5,6;-152.5;97.5;crouch")
           .Line("  0:02 K;0;3;allies;Tea;0;1;allies;Fig;mg42_mp;90;MOD_RIFLE_BULLET;head")},
      {"CR LF line ends and a last line without a line feed",
       "  0:00 InitGame: \\mapname\\q\\\r\n  0:01 J;0;1;Anna\r\n\r\n  0:02 Q;0;1;Anna\r\n  0:03 J;0;2;Bert"},
      {"a lone last character", LogBuilder().Init("  0:00", "r").Join("  0:01", 1, "Anna").str() + "J"},
      {"ids taken over and players back after a quit", LogBuilder()
                                                           .Init("  0:00", "s")
                                                           .Join("  0:01", 1, "Anna")
                                                           .Join("  0:01", 2, "Bert")
                                                           .Kill("  0:02", 2, 1, "bar_mp")
                                                           .Quit("  0:03", 1, "Anna")
                                                           .Join("  0:04", 1, "Cleo")
                                                           .Kill("  0:05", 2, 1, "bar_mp")
                                                           .Quit("  0:06", 2, "Bert")
                                                           .Join("  0:07", 2, "Bert")
                                                           .Kill("  0:08", 1, 2, "bar_mp")
                                                           .Join("  0:09", 2, "Bert")
                                                           .Quit("  0:10", 1, "Cleo")
                                                           .Join("  0:11", 1, "Anna")
                                                           .Kill("  0:12", 3, 1, "bar_mp")
                                                           .Join("  0:13", 3, "Dana")
                                                           .Shutdown("  0:14")
                                                           .Quit("  0:15", 1, "Anna")
                                                           .Join("  0:16", 1, "Eve")
                                                           .Shutdown("  0:17")},
      {"repeated opening lines", LogBuilder()
                                     .Init("  0:00", "t")
                                     .Line("  0:00 InitGame: \\g_gametype\\dm\\mapname\\t2\\")
                                     .Join("  0:01", 1, "Anna")
                                     .Shutdown("  0:02")
                                     .Line("  0:02 ------------------------------------------------------------")
                                     .Init("  0:03", "u")
                                     .Line("  0:03 ------------------------------------------------------------")
                                     .Init("  0:03", "u2")
                                     .Init("  0:03", "u3")
                                     .Join("  0:04", 1, "Anna")
                                     .Init("  0:04", "v")
                                     .Line("  0:04 say;0;1;Anna;hi")
                                     .Init("  0:04", "w")
                                     .Line("  0:05 InitGame")
                                     .Line("  0:05 InitGame  ")
                                     .Init("  0:06", "x")},
      {"a repeat after a game at the same time stamp", LogBuilder()
                                                           .Init("  0:00", "a1")
                                                           .Join("  0:03", 1, "Anna")
                                                           .Join("  0:06", 2, "Bert")
                                                           .Init("  0:00", "a2")
                                                           .Init("  0:00", "a3")
                                                           .Join("  0:11", 3, "Cleo")
                                                           .Init("  0:00", "a4")},
      {"a repeated opening line after joins, at the first game's time stamp", LogBuilder()
                                                                                  .Init("  0:00", std::string(150, 'b'))
                                                                                  .Join("  0:03", 1, "Anna")
                                                                                  .Join("  0:06", 2, "Bert")
                                                                                  .Init("  0:00", "b2")
                                                                                  .Init("  0:00", "b3")
                                                                                  .Join("  0:11", 3, "Cleo")
                                                                                  .Kill("  0:12", 3, 1)
                                                                                  .Shutdown("  0:13")
                                                                                  .Init("  0:14", "b4")},
      {"renames and result lines", LogBuilder()
                                       .Init("  0:00", "y")
                                       .Join("  0:01", 1, "^1Anna")
                                       .Join("  0:01", 2, "Bert")
                                       .Line("  0:02 K;0;2;axis;Bert;0;1;allies;Vandal;gun;30;MOD_RIFLE;head")
                                       .Quit("  0:03", 1, "Vandal2")
                                       .Line("  0:04 K;0;2;axis;^2Bert;0;1;allies;Anna;gun;30;MOD_RIFLE;head")
                                       .Quit("  0:05", 1, "Vandal")
                                       .Quit("  0:05", 1, "Vandal2")
                                       .Line("  0:05 K;0;2;axis;Bert;0;1;allies;Vandal;gun;30;MOD_RIFLE;head")
                                       .Line("  0:06 W;allies;1;Vandal")
                                       .Line("  0:06 L;axis;2;B;er;t")
                                       .Shutdown("  0:06")
                                       .Line("  0:07 W;;1;late")
                                       .Init("  1:00", "z")
                                       .Line("  1:01 W;;1;Solo")},
  };
}

// Sets the reference: one LogAnalyzer fed the whole log at once, then finished. It fills tables
// and returns the game numbers in the order onGameEnded reported them.
std::vector<int64_t> EndedSequentially(GameTables& tables, std::string_view log, AnalyzerOptions options) {
  std::vector<int64_t> ended;
  LogAnalyzer pass(tables, options);
  // Captures ended by reference. This is fine because the pass is destroyed before the function
  // returns.
  pass.onGameEnded = [&](int64_t g) { ended.push_back(g); };
  pass.Feed(log);
  // The expected tables are the ones after Finish, so whatever Finish books for an unfinished last
  // line or an open game is part of what the parallel passes must match.
  pass.Finish();
  return ended;
}

// Runs every case with every pass kind at every chunk size. Before 100 bytes the size steps by 1,
// then by 13: a 250-byte log is tried at 1 to 100 and then 113, 126 and on up to 243. A chunk
// never exceeds the log's size.
TEST(ParallelAnalyzer, EveryChunkBoundaryGivesTheSequentialTables) {
  for (const Case& c : BoundaryCases()) {
    for (const auto& [options, kind] : kPassKinds) {
      GameTables expected;
      // Computed once per case and pass kind, then reused for every chunk size.
      const std::vector<int64_t> expectedEnds = EndedSequentially(expected, c.log, options);
      // Every size up to the longest line, then a spread of larger ones.
      for (size_t chunk = 1; chunk <= c.log.size(); chunk += chunk < 100 ? 1 : 13) {
        GameTables t;
        std::vector<int64_t> ends;
        // The thread count follows the chunk's parity, so each case meets both counts: chunks of
        // 40 get 2 threads, chunks of 41 get 3.
        ParallelAnalyzer pass(t, options, {.threads = chunk % 2 == 0 ? 2u : 3u, .chunkBytes = chunk});
        pass.onGameEnded = [&](int64_t g) { ends.push_back(g); };
        pass.Analyze(c.log);
        // ASSERT leaves the test at the first mismatch, so one fault does not repeat for every
        // later chunk size.
        ASSERT_EQ(TablesDifference(expected, t), "") << c.what << ", chunks of " << chunk << kind;
        // Compared as ordered vectors, so a game ended twice or reported out of order fails, not
        // only one that is missing.
        ASSERT_EQ(ends, expectedEnds) << c.what << ", chunks of " << chunk;
      }
    }
  }
}

// The first upTo bytes of a log through the reading interface, at most
// piece bytes a read.
ParallelAnalyzer::ReadFunction ReadOf(std::string_view log, size_t upTo, size_t piece = SIZE_MAX) {
  // Mutable, so at keeps its place between calls. Each call copies min(size, piece, upTo - at)
  // bytes and returns that count, which is 0 once upTo bytes have been given. For example, upTo
  // 10, piece 3 and an 8-byte buffer give 3, 3, 3, 1 and then 0. Only the view is captured, so the
  // caller's string must outlive the function, and upTo must not exceed log.size().
  return [log, upTo, piece, at = size_t{0}](char* buffer, size_t size) mutable {
    const size_t n = std::min({size, piece, upTo - at});
    std::copy_n(log.data() + at, n, buffer);
    at += n;
    return n;
  };
}

// The same through the reading interface, read in small uneven pieces, so
// chunks are cut where the pieces leave them.
TEST(ParallelAnalyzer, ReadPieceByPieceGivesTheSequentialTables) {
  for (const Case& c : BoundaryCases()) {
    GameTables expected;
    // Only the expected tables are needed here, so the list of game ends is dropped.
    EndedSequentially(expected, c.log, {});
    for (const size_t chunk : {1u, 16u, 40u, 100u}) {
      for (const size_t piece : {1u, 3u, 7u, 64u}) {
        GameTables t;
        // A temporary analyzer reads the whole log through ReadOf. Pieces as small as one byte
        // make the chunks end where the reads leave off, not at chunkBytes.
        ParallelAnalyzer(t, {}, {.threads = 2, .chunkBytes = chunk}).Analyze(ReadOf(c.log, c.log.size(), piece));
        ASSERT_EQ(TablesDifference(expected, t), "") << c.what << ", chunks of " << chunk << ", pieces of " << piece;
      }
    }
  }
}

// A log read in parallel up to some byte and then followed sequentially, as
// the window does with a log that grows: the pass that goes on must pick up
// the unfinished line, the open game's slots, cells and deaths by weapon.
std::vector<int64_t> AnalyzeThenGoOn(GameTables& tables, std::string_view log, size_t readUpTo, size_t chunk,
                                     AnalyzerOptions options) {
  // Reads readUpTo bytes in parallel, gets back a sequential analyzer positioned there, and feeds
  // it the rest. It returns the game numbers in the order their ends were reported.
  std::vector<int64_t> ends;
  ParallelAnalyzer parallel(tables, options, {.threads = 2, .chunkBytes = chunk});
  parallel.onGameEnded = [&](int64_t g) { ends.push_back(g); };
  // No callback is set on next, yet the tests compare ends with the whole sequential list. Games
  // that end in the rest must therefore reach ends through the callback given to parallel, which
  // stays alive until next has finished.
  std::unique_ptr<LogAnalyzer> next = parallel.AnalyzeAndContinue(ReadOf(log, readUpTo));
  // The count includes the bytes of any unfinished line the parallel read stopped inside, not only
  // the complete lines.
  EXPECT_EQ(next->BytesFed(), static_cast<int64_t>(readUpTo));
  // Fed in two pieces, so the rest also meets a line cut in two.
  const std::string_view rest = log.substr(readUpTo);
  // When readUpTo equals the log size, rest is empty and both Feed calls get nothing.
  next->Feed(rest.substr(0, rest.size() / 2));
  next->Feed(rest.substr(rest.size() / 2));
  next->Finish();
  return ends;
}

// Tries every hand-over point from 0 (nothing read in parallel) to the whole log. It steps by 1 up
// to 200 and by 7 after that.
TEST(ParallelAnalyzer, APassThatGoesOnGivesTheSequentialTables) {
  for (const Case& c : BoundaryCases()) {
    for (const auto& [options, kind] : kPassKinds) {
      GameTables expected;
      const std::vector<int64_t> expectedEnds = EndedSequentially(expected, c.log, options);
      for (size_t readUpTo = 0; readUpTo <= c.log.size(); readUpTo += readUpTo < 200 ? 1 : 7) {
        // 24-byte chunks put many boundaries before the hand-over point. 1000-byte chunks often
        // hold a whole case in one chunk.
        for (const size_t chunk : {size_t{24}, size_t{1000}}) {
          GameTables t;
          const std::vector<int64_t> ends = AnalyzeThenGoOn(t, c.log, readUpTo, chunk, options);
          ASSERT_EQ(TablesDifference(expected, t), "")
              << c.what << ", read up to " << readUpTo << ", chunks of " << chunk << kind;
          ASSERT_EQ(ends, expectedEnds) << c.what << ", read up to " << readUpTo << ", chunks of " << chunk;
        }
      }
    }
  }
}

// Lines longer than a line may be, where chunks and reads end anywhere in
// them: read in parallel, read and then followed, they give the tables of
// the sequential pass.
TEST(ParallelAnalyzer, OverlongLinesGiveTheSequentialTables) {
  // Builds a join line of exactly size bytes with no line end, padded with 'n'. For id 3 the head
  // is 13 bytes, so size 300000 gives 299987 n's. size must be at least the head's length.
  const auto longJoin = [](int id, size_t size) {
    const std::string head = "  0:01 J;0;" + std::to_string(id) + ";";
    return head + std::string(size - head.size(), 'n');
  };
  // A game left open, with a kill, and a tail that closes it and opens a second game. The long
  // lines are placed before, between or after these.
  const std::string game = LogBuilder().Init("  0:00", "a").Join("  0:01", 1, "Anna").Kill("  0:02", 1, 2);
  const std::string next = LogBuilder().Shutdown("  0:09").Init("  1:00", "b").Join("  1:01", 1, "Anna");
  // "at the end" leaves the long line unfinished with no line feed. "in the middle" ends it with
  // CR LF. "an opening line" makes the overlong line an InitGame line.
  const Case cases[] = {
      {"at the start", longJoin(3, 300000) + "\n" + game + next},
      {"in the middle", game + longJoin(3, 200000) + "\r\n" + next},
      {"an opening line", game + "  0:05 InitGame: \\mapname\\big\\" + std::string(150000, 'k') + "\n" + next},
      {"at the end", game + next + longJoin(3, 150000)},
      {"one after the other", game + longJoin(3, 70000) + "\n" + longJoin(4, 140000) + "\n" + next},
  };
  for (const Case& c : cases) {
    for (const auto& [options, kind] : kPassKinds) {
      GameTables expected;
      const std::vector<int64_t> expectedEnds = EndedSequentially(expected, c.log, options);
      // Chunk sizes one below, at and one above kMaxLineBytes, so a chunk boundary falls on each
      // side of the line limit.
      for (const size_t chunk : {size_t{1000}, kMaxLineBytes - 1, kMaxLineBytes, kMaxLineBytes + 1, size_t{100000}}) {
        GameTables inMemory;
        ParallelAnalyzer(inMemory, options, {.threads = 2, .chunkBytes = chunk}).Analyze(c.log);
        ASSERT_EQ(TablesDifference(expected, inMemory), "") << c.what << ", chunks of " << chunk;
        // Read sizes that do not line up with the chunk size: small ones, one a few bytes over the
        // line limit, and one larger than every line.
        for (const size_t piece : {size_t{4096}, kMaxLineBytes + 7, size_t{1} << 20}) {
          GameTables t;
          std::vector<int64_t> ends;
          ParallelAnalyzer pass(t, options, {.threads = 2, .chunkBytes = chunk});
          pass.onGameEnded = [&](int64_t g) { ends.push_back(g); };
          pass.Analyze(ReadOf(c.log, c.log.size(), piece));
          ASSERT_EQ(TablesDifference(expected, t), "") << c.what << ", chunks of " << chunk << ", pieces of " << piece;
          ASSERT_EQ(ends, expectedEnds) << c.what << ", chunks of " << chunk << ", pieces of " << piece;
        }
        // 9973 is a prime step, so the hand-over points fall at varied offsets inside the long
        // lines. 0 is always tried, but the full length is only tried when the step happens to
        // reach it.
        for (size_t readUpTo = 0; readUpTo <= c.log.size(); readUpTo += 9973) {
          GameTables t;
          const std::vector<int64_t> ends = AnalyzeThenGoOn(t, c.log, readUpTo, chunk, options);
          ASSERT_EQ(TablesDifference(expected, t), "")
              << c.what << ", read up to " << readUpTo << ", chunks of " << chunk;
          ASSERT_EQ(ends, expectedEnds) << c.what << ", read up to " << readUpTo << ", chunks of " << chunk;
        }
      }
    }
  }
}

// The window's way with a big log: a pass without kill tallies on every
// core, each game tallied later from its own lines, the last one at once,
// and a pass with tallies that goes on from there.
void TallyLater(GameTables& tables, std::string_view log, size_t readUpTo) {
  // The ParallelAnalyzer is a temporary and is destroyed at the end of this statement. The
  // returned analyzer is used after the object that made it is gone.
  std::unique_ptr<LogAnalyzer> first = ParallelAnalyzer(tables, {.tallyKills = false}, {.threads = 2, .chunkBytes = 24})
                                           .AnalyzeAndContinue(ReadOf(log, readUpTo));
  const LogAnalyzer::Position where = first->Where();
  // The offset where the last complete line ends. If readUpTo is 100 and 12 bytes of an unfinished
  // line were fed, booked is 88, and the last game's lines end there.
  const auto booked = static_cast<size_t>(where.bytesFed) - where.unfinishedLine.size();
  // Game 0, which holds the lines before the first opening line, is not tallied here.
  // SameShownGames blanks it before comparing.
  for (int64_t g = 1; g <= tables.GameCount; ++g) {
    const auto start = static_cast<size_t>(tables.game(g).StartOffset);
    // Each game's StartOffset must fall at the start of a line, and that line must be its InitGame
    // line. Otherwise the slice handed to TallyGameKills would not be the game's own lines.
    ASSERT_TRUE(start == 0 || log[start - 1] == '\n') << "game " << g;
    ASSERT_NE(log.substr(start, log.find('\n', start) - start).find("InitGame"), std::string::npos) << "game " << g;
    // A game's lines run up to the next game's start. The last game's run up to booked, because
    // the unfinished line belongs to the continuing pass.
    const size_t end = g < tables.GameCount ? static_cast<size_t>(tables.game(g + 1).StartOffset) : booked;
    ASSERT_TRUE(TallyGameKills(tables, g, log.substr(start, end - start))) << "game " << g;
  }
  // Default options turn tallies on, so this pass tallies the rest of the log. It starts from
  // where: the unfinished line and the open game's state.
  LogAnalyzer next(tables, {}, where);
  next.Feed(log.substr(readUpTo));
  next.Finish();
}

// Tallied later, the games are those of a pass with tallies, weapons
// numbered in the order the games were tallied. Game 0 is never shown, so
// the window never tallies it.
::testing::AssertionResult SameShownGames(GameTables expected, GameTables t) {
  // Both arguments are copies, so clearing game 0 leaves the caller's tables as they were.
  expected.game(0) = Game();
  t.game(0) = Game();
  return SameTables(expected, t);
}

TEST(TallyGameKills, GamesTalliedFromTheirOwnLinesGiveTheTalliedTables) {
  for (const Case& c : BoundaryCases()) {
    GameTables expected;
    EndedSequentially(expected, c.log, {});
    // Hand-over points step by 1 up to 100 bytes, then by 11.
    for (size_t readUpTo = 0; readUpTo <= c.log.size(); readUpTo += readUpTo < 100 ? 1 : 11) {
      GameTables t;
      TallyLater(t, c.log, readUpTo);
      ASSERT_TRUE(SameShownGames(expected, t)) << c.what << ", read up to " << readUpTo;
    }
  }
}

TEST(TallyGameKills, LinesThatAreNotTheGamesChangeNothing) {
  // The two games differ only in their time stamps: same map, players and kill. Game 1 must still
  // refuse game 2's lines.
  const std::string one =
      LogBuilder().Init("  0:00", "a").Join("  0:01", 1, "Anna").Join("  0:02", 2, "Bert").Kill("  0:03", 2, 1);
  const std::string two =
      LogBuilder().Init("  1:00", "a").Join("  1:01", 1, "Anna").Join("  1:02", 2, "Bert").Kill("  1:03", 2, 1);
  const std::string log = one + two;
  GameTables untallied;
  // The baseline has no kill tallies. Each case below starts from a copy of it.
  AnalyzeLog(untallied, log, static_cast<int64_t>(log.size()), {}, {.tallyKills = false});
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"the next game's lines", two},
      {"both games", log},
      {"the game cut short", one.substr(0, one.size() - 10)},
      {"the lines without their opening line", one.substr(one.find('\n') + 1)},
      {"a kill more", one + LogBuilder().Kill("  0:04", 2, 1).str()},
      {"nothing", ""},
  };
  // Each refused call is checked on a fresh copy. An empty difference shows the refusal left the
  // tables untouched, with nothing half-booked.
  for (const auto& c : cases) {
    GameTables t = untallied;
    EXPECT_FALSE(TallyGameKills(t, 1, c.text)) << c.what;
    EXPECT_EQ(TablesDifference(untallied, t), "") << c.what;
  }
  GameTables t = untallied;
  // The log has only two games, so number 3 is refused.
  EXPECT_FALSE(TallyGameKills(t, 3, two)) << "no such game";
  ASSERT_TRUE(TallyGameKills(t, 2, two));
  // The one kill lands in game 2's cell (1, 2). Game 1 keeps its zero because only game 2 was
  // tallied.
  EXPECT_EQ(t.game(2).Frags(1, 2), 1);
  EXPECT_EQ(t.game(1).Frags(1, 2), 0);  // not tallied yet
}

TEST(ParallelAnalyzer, TheBoundaryCasesBookWhatTheSequentialPassBooks) {
  // The equality above would hold for two passes that agree on a wrong
  // answer; these few facts pin the answer the cases are about.
  const std::vector<Case> cases = BoundaryCases();
  // Looks a case up by its what text, so the names used here must match BoundaryCases exactly.
  // 20-byte chunks split most of the lines.
  auto analyse = [&](const char* what) {
    const auto c = std::find_if(cases.begin(), cases.end(), [&](const Case& x) { return std::string(x.what) == what; });
    GameTables t;
    AnalyzeLogParallel(t, c->log, {}, {.threads = 2, .chunkBytes = 20});
    return t;
  };
  const GameTables late = analyse("a closing line, then a late join");
  EXPECT_EQ(late.game(1).Slot(1).QuitTime, "0:07");  // a quit after the end still counts
  EXPECT_EQ(late.game(1).Slot(2).QuitTime, "0:05");  // joined after the first closing line
  EXPECT_EQ(late.game(1).Slot(3).QuitTime, "");      // after the last one
  // The end is the RestartGame line's time, not the ShutdownGame at 0:02, so the later closing
  // line moved the game's end.
  EXPECT_EQ(late.game(1).EndTime, "0:05");
  const GameTables quits = analyse("quits that land on slot 0 and quits after the end");
  EXPECT_EQ(quits.game(1).Slot(0).QuitTime, "0:12");  // "x" reads as id 0, which has no slot
  // Anna quit several times, the last one at 0:10 after the ShutdownGame at 0:09, and that last
  // quit is kept.
  EXPECT_EQ(quits.game(1).Slot(1).QuitTime, "0:10");
  // Id 9 joined at 0:06 and never quit after joining; its earlier quits came before the join. It
  // gets the game's end, 0:09, as its quit time.
  EXPECT_EQ(quits.game(1).Slot(2).QuitTime, "0:09");
  const GameTables before = analyse("a quit before a join");
  // The quit of id 7 came before any join for it, so it lands in slot 0.
  EXPECT_EQ(before.game(1).Slot(0).QuitTime, "0:01");
  // Ghost's join takes slot 1, and slot 1 keeps the name Ghost after "Again" joins under the same
  // id at 0:06.
  EXPECT_EQ(before.game(1).Slot(1).PlayerName, "Ghost");
  EXPECT_EQ(before.game(1).Slot(1).QuitTime, "0:05");
  const GameTables weapons = analyse("weapons first met in later games");
  // Weapons are numbered in the order first met across games, counting from 0. Index 2 is w_three,
  // which first appears in the second game.
  ASSERT_EQ(weapons.WeaponCount(), 4u);
  EXPECT_EQ(weapons.WeaponName(2), "w_three");
}

// Logs written by real servers; kept outside the project, so this skips
// where the folder is missing.
TEST(ParallelAnalyzer, RealLogsGiveTheSequentialTablesAtEveryChunkSize) {
  std::string why;
  const std::filesystem::path folder = test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  for (const test::RealLog& real : test::RealLogs()) {
    const std::string log = test::ReadFile(folder / real.file);
    // An empty file would make every comparison pass without testing anything.
    ASSERT_FALSE(log.empty()) << real.file;
    for (const auto& [options, kind] : kPassKinds) {
      GameTables expected;
      AnalyzeLog(expected, log, static_cast<int64_t>(log.size()), {}, options);
      for (const size_t chunk : {size_t{1000}, size_t{65536 + 7}, size_t{1} << 20}) {
        GameTables t;
        // The smallest chunk size runs with three threads and the others with two.
        AnalyzeLogParallel(t, log, options, {.threads = chunk == 1000 ? 3u : 2u, .chunkBytes = chunk});
        EXPECT_EQ(TablesDifference(expected, t), "") << real.file << ", chunks of " << chunk << kind;
      }
      // Read in parallel up to a point inside some game, then followed.
      for (const size_t readUpTo : {log.size() / 3, log.size() - log.size() / 7, log.size()}) {
        GameTables t;
        AnalyzeThenGoOn(t, log, readUpTo, 65536, options);
        EXPECT_EQ(TablesDifference(expected, t), "") << real.file << ", read up to " << readUpTo << kind;
        // TallyLater continues with default options, so its tables are compared only against the
        // expected tables of the default pass kind.
        if (options.tallyKills && options.killsByVictim) {
          GameTables later;
          TallyLater(later, log, readUpTo);
          EXPECT_TRUE(SameShownGames(expected, later)) << real.file << ", read up to " << readUpTo << ", tallied later";
        }
      }
    }
  }
}

// A log that names more weapons than the passes index by number: the rest
// are found another way, also in a game a pass goes on with.
TEST(ParallelAnalyzer, WeaponsPastTheIndexedOnesGiveTheSequentialTables) {
  LogBuilder log;
  log.Init("  0:00", "many").Join("  0:00", 1, "Anna").Join("  0:00", 2, "Bert");
  for (int round = 0; round < 2; ++round) {
    // On every third weapon the ids swap to 2 and 1, because true converts to 1. Two rounds over
    // w0 to w299 mean every weapon is met again after the first 256.
    for (int w = 0; w < 300; ++w) log.Kill("  0:10", 1 + (w % 3 == 0), 2 - (w % 3 == 0), "w" + std::to_string(w));
  }
  // The second game reuses w299, which is past the first 256 met, and w3, which is among them.
  // Both must resolve to the numbers given in the first game.
  log.Shutdown("  5:00").Init("  6:00", "next").Kill("  6:10", 1, 2, "w299").Kill("  6:11", 1, 2, "w3");
  const std::string text = log.str();
  for (const auto& [options, kind] : kPassKinds) {
    GameTables expected;
    EndedSequentially(expected, text, options);
    // The test requires more than 256 weapon names only where kill tallies are on.
    if (options.tallyKills) {
      ASSERT_GT(expected.WeaponCount(), 256u);
    }
    for (const size_t chunk : {size_t{1000}, size_t{4096}}) {
      GameTables t;
      AnalyzeLogParallel(t, text, options, {.threads = 2, .chunkBytes = chunk});
      ASSERT_EQ(TablesDifference(expected, t), "") << "chunks of " << chunk << kind;
    }
    // text.size() - 100 puts the hand-over inside the second game, near the end of the log.
    for (const size_t readUpTo : {text.size() / 3, text.size() - 100, text.size()}) {
      GameTables t;
      AnalyzeThenGoOn(t, text, readUpTo, 1000, options);
      ASSERT_EQ(TablesDifference(expected, t), "") << "read up to " << readUpTo << kind;
    }
  }
}

TEST(ParallelAnalyzer, AnalysesIntoEmptyTables) {
  LogBuilder log;
  // Fifty games, each with the same map and one kill, and none closed by a closing line.
  for (int g = 0; g < 50; ++g) log.Init("  0:00", "a").Kill("  0:01", 1, 2);
  GameTables t;
  AnalyzeLogParallel(t, log, {}, {.threads = 2, .chunkBytes = 100});
  AnalyzeLogParallel(t, log, {}, {.threads = 2, .chunkBytes = 100});
  // The second call leaves 50 games, not 100, and one kill, not two. Each call starts from empty
  // tables and does not add to what is already there.
  EXPECT_EQ(t.GameCount, 50);
  EXPECT_EQ(t.game(50).Frags(1, 2), 1);
}

}  // namespace
}  // namespace fragtally
