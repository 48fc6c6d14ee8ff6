// libFuzzer target: any bytes as a log must analyse, and every game's
// results must compute, without a crash, a leak or undefined behaviour.
// The parallel pass must leave exactly the tables of the sequential one,
// whatever the chunk size and the number of threads; and lines read from
// their cuts, with every line cutter, must book what the general reading
// (a pass fed byte by byte) books. The window's way (a parallel pass
// without tallies up to some byte, every game tallied later from its own
// lines, then a pass with tallies that goes on) must give the games of a
// pass with tallies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "GameView.h"
#include "LineCutter.h"
#include "ParallelAnalyzer.h"
#include "TablesDifference.h"
#include "TextHelpers.h"

namespace {

// Chunk size and threads follow from the bytes, so a crash reproduces.
uint64_t Hash(std::string_view text) {
  uint64_t h = 1469598103934665603ULL;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return h;
}

void CompareParallel(std::string_view text, const fragtally::GameTables& sequential,
                     const std::vector<int64_t>& sequentialEnds, fragtally::AnalyzerOptions options, uint64_t h) {
  fragtally::GameTables parallel;
  std::vector<int64_t> ends;
  const fragtally::ParallelOptions how{.threads = 1 + static_cast<unsigned>(h % 3), .chunkBytes = 1 + (h >> 8) % 128};
  fragtally::ParallelAnalyzer pass(parallel, options, how);
  pass.onGameEnded = [&](int64_t g) { ends.push_back(g); };
  pass.Analyze(text);
  const std::string difference = fragtally::test::TablesDifference(sequential, parallel);
  if (!difference.empty() || ends != sequentialEnds) {
    std::fprintf(stderr, "parallel pass (%u threads, chunks of %zu, tallies %d) differs: %s\n", how.threads,
                 how.chunkBytes, options.tallyKills ? 1 : 0, difference.empty() ? "ended games" : difference.c_str());
    __builtin_trap();
  }
}

void CompareCutters(std::string_view text) {
  fragtally::GameTables general;
  {
    fragtally::LogAnalyzer pass(general);
    for (char c : text) pass.Feed(std::string_view(&c, 1));
    pass.Finish();
  }
  static const auto cutters = fragtally::LineCutters();
  for (const auto& [name, cut] : cutters) {
    fragtally::UseLineCutter(cut);
    fragtally::GameTables t;
    fragtally::LogAnalyzer pass(t);
    pass.Feed(text);
    pass.Finish();
    const std::string difference = fragtally::test::TablesDifference(general, t);
    if (!difference.empty()) {
      std::fprintf(stderr, "cut lines (%s) differ from the general reading: %s\n", name, difference.c_str());
      __builtin_trap();
    }
  }
  fragtally::UseLineCutter(cutters.front().second);
}

void CompareLateTallies(std::string_view text, const fragtally::GameTables& tallied, uint64_t h) {
  const size_t readUpTo = static_cast<size_t>((h >> 16) % (text.size() + 1));
  fragtally::GameTables late;
  // The weapons in the order the whole pass met them, so their numbers
  // compare; the window never needs that, it shows names.
  for (size_t w = 0; w < tallied.WeaponCount(); ++w)
    late.InternWeapon(tallied.WeaponName(static_cast<fragtally::WeaponId>(w)));
  size_t at = 0;
  fragtally::ParallelAnalyzer parallel(late, {.tallyKills = false}, {.threads = 2, .chunkBytes = 1 + (h >> 24) % 64});
  std::unique_ptr<fragtally::LogAnalyzer> first = parallel.AnalyzeAndContinue([&](char* buffer, size_t n) {
    n = std::min(n, readUpTo - at);
    std::copy_n(text.data() + at, n, buffer);
    at += n;
    return n;
  });
  for (size_t w = 0; w < tallied.WeaponCount(); ++w)
    late.InternWeapon(tallied.WeaponName(static_cast<fragtally::WeaponId>(w)));
  const fragtally::LogAnalyzer::Position where = first->Where();
  const auto booked = static_cast<size_t>(where.bytesFed) - where.unfinishedLine.size();
  for (int64_t g = 1; g <= late.GameCount; ++g) {
    const auto start = static_cast<size_t>(late.game(g).StartOffset);
    const size_t end = g < late.GameCount ? static_cast<size_t>(late.game(g + 1).StartOffset) : booked;
    if (start > end || end > text.size() || !fragtally::TallyGameKills(late, g, text.substr(start, end - start))) {
      std::fprintf(stderr, "game %lld of the log read up to %zu could not be tallied later\n",
                   static_cast<long long>(g), readUpTo);
      __builtin_trap();
    }
  }
  fragtally::LogAnalyzer next(late, {}, where);
  next.Feed(text.substr(readUpTo));
  next.Finish();
  fragtally::GameTables expected = tallied;
  expected.game(0) = fragtally::Game();  // never shown, so never tallied later
  late.game(0) = fragtally::Game();
  const std::string difference = fragtally::test::TablesDifference(expected, late);
  if (!difference.empty()) {
    std::fprintf(stderr, "games tallied later (read up to %zu) differ: %s\n", readUpTo, difference.c_str());
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fragtally::GameTables tables;
  int64_t lastPos = 0;
  fragtally::AnalyzeLog(tables, text, static_cast<int64_t>(size), [&](int64_t pos, int64_t) {
    if (pos <= lastPos) __builtin_trap();  // the pass must always move forward
    lastPos = pos;
    return true;
  });
  for (int64_t g = 0; g <= tables.GameCount + 1 && g < 64; ++g) {
    const auto results = fragtally::ComputeGameResults(tables, g);
    for (const auto& p : results.players) {
      if (p.fpm) (void)fragtally::FormatNum(*p.fpm, fragtally::NumPattern::TwoDecimals, ',');
    }
    (void)fragtally::GameViewOf(results, ',');
  }

  CompareCutters(text);

  const uint64_t h = Hash(text);
  for (const bool tally : {true, false}) {
    if (!tally && (h & 1) == 0) continue;  // without tallies on half the inputs
    const fragtally::AnalyzerOptions options{.tallyKills = tally};
    fragtally::GameTables sequential;
    std::vector<int64_t> ends;
    fragtally::LogAnalyzer pass(sequential, options);
    pass.onGameEnded = [&](int64_t g) { ends.push_back(g); };
    pass.Feed(text);
    pass.Finish();
    CompareParallel(text, sequential, ends, options, h);
    if (tally) CompareLateTallies(text, sequential, h);
  }
  return 0;
}
