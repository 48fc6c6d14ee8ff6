// libFuzzer target: any bytes as a log must analyse, and every game's
// results must compute, without a crash, a leak or undefined behaviour.
// The parallel pass must leave exactly the tables of the sequential one,
// whatever the chunk size and the number of threads; and lines read from
// their cuts, with every line cutter, must book what the general reading
// (a pass fed byte by byte) books.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "LineCutter.h"
#include "ParallelAnalyzer.h"
#include "TablesDifference.h"
#include "TextHelpers.h"

namespace {

// Chunk size and threads follow from the bytes, so a crash reproduces.
uint64_t Hash(std::string_view text) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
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
  const std::string difference = fragtally::testing::TablesDifference(sequential, parallel);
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
    const std::string difference = fragtally::testing::TablesDifference(general, t);
    if (!difference.empty()) {
      std::fprintf(stderr, "cut lines (%s) differ from the general reading: %s\n", name, difference.c_str());
      __builtin_trap();
    }
  }
  fragtally::UseLineCutter(cutters.front().second);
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
    const auto results = fragtally::ComputeGameResults(tables, g, "fuzz.log", ',');
    for (const auto& p : results.players) {
      if (p.fpm) (void)fragtally::FormatNum(*p.fpm, fragtally::NumPattern::TwoDecimals, ',');
    }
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
  }
  return 0;
}
