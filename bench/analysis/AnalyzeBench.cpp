#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "AnalyzeLog.h"
#include "Crc32.h"
#include "GameResults.h"
#include "LineCutter.h"
#include "LogGenerator.h"
#include "ParallelAnalyzer.h"

namespace {

const std::string& Log() {
  static const std::string log = [] {
    std::string text;
    fragtally::bench::LogGenerator().Append(text, 64u << 20);
    return text;
  }();
  return log;
}

void BM_AnalyzeLog(benchmark::State& state) {
  const std::string& log = Log();
  for (auto _ : state) {
    fragtally::GameTables tables;
    fragtally::AnalyzeLog(tables, log, static_cast<int64_t>(log.size()));
    benchmark::DoNotOptimize(tables.GameCount);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_AnalyzeLog)->Unit(benchmark::kMillisecond);

// The same pass with a progress step that does nothing, as a caller that
// watches the position would give it.
void BM_AnalyzeLogWithProgress(benchmark::State& state) {
  const std::string& log = Log();
  int64_t last = 0;
  for (auto _ : state) {
    fragtally::GameTables tables;
    fragtally::AnalyzeLog(tables, log, static_cast<int64_t>(log.size()), [&](int64_t pos, int64_t) {
      last = pos;
      return true;
    });
    benchmark::DoNotOptimize(last);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_AnalyzeLogWithProgress)->Unit(benchmark::kMillisecond);

// The pass without kill tallies, as `fragtally-report --list` runs it.
void BM_AnalyzeLogList(benchmark::State& state) {
  const std::string& log = Log();
  for (auto _ : state) {
    fragtally::GameTables tables;
    fragtally::AnalyzeLog(tables, log, static_cast<int64_t>(log.size()), {}, {.tallyKills = false});
    benchmark::DoNotOptimize(tables.GameCount);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_AnalyzeLogList)->Unit(benchmark::kMillisecond);

// The parallel pass on every core (argument 0) or on the given number of
// threads; wall-clock time, since the work is spread over threads, and
// the CPU time of all threads.
void BM_AnalyzeLogParallel(benchmark::State& state) {
  const std::string& log = Log();
  for (auto _ : state) {
    fragtally::GameTables tables;
    fragtally::AnalyzeLogParallel(tables, log, {}, {.threads = static_cast<unsigned>(state.range(0))});
    benchmark::DoNotOptimize(tables.GameCount);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_AnalyzeLogParallel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The window's first read: no kill tallies, on every core, without (0) and
// with (1) the CRC-32 of each game's bytes that late tallies check.
void BM_AnalyzeLogParallelUntallied(benchmark::State& state) {
  const std::string& log = Log();
  for (auto _ : state) {
    fragtally::GameTables tables;
    fragtally::AnalyzeLogParallel(tables, log, {.tallyKills = false}, {.gameBytes = state.range(0) != 0});
    benchmark::DoNotOptimize(tables.GameCount);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_AnalyzeLogParallelUntallied)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// zlib's CRC-32 alone, on one thread: what the check costs per byte.
void BM_Crc32(benchmark::State& state) {
  const std::string& log = Log();
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32_z(0, reinterpret_cast<const Bytef*>(log.data()), static_cast<z_size_t>(log.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_Crc32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The core's own CRC-32, which folds by carry-less multiplication.
void BM_FoldedCrc32(benchmark::State& state) {
  const std::string& log = Log();
  for (auto _ : state) benchmark::DoNotOptimize(fragtally::Crc32(0, log));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_FoldedCrc32)->Unit(benchmark::kMillisecond);

// Cutting lines alone, with each cutter this processor runs: what the pass
// pays before it looks at a line.
void BM_CutLines(benchmark::State& state) {
  const std::string& log = Log();
  const auto cutters = fragtally::LineCutters();
  const auto& [name, cut] = cutters.at(static_cast<size_t>(state.range(0)));
  state.SetLabel(name);
  std::vector<fragtally::CutLine> lines(64);
  for (auto _ : state) {
    size_t count = 0;
    for (const char *p = log.data(), *end = p + log.size(); p < end;) {
      const char* next = p;
      count += cut(p, end, lines.data(), lines.size(), &next);
      p = next;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_CutLines)
    ->DenseRange(0, static_cast<int>(fragtally::LineCutters().size()) - 1)
    ->Unit(benchmark::kMillisecond);

// The pass with tallies again, with each line cutter the processor runs:
// what the pass gives on processors without the best of them.
void BM_AnalyzeLogWithCutter(benchmark::State& state) {
  const std::string& log = Log();
  const auto cutters = fragtally::LineCutters();
  const auto& [name, cut] = cutters.at(static_cast<size_t>(state.range(0)));
  state.SetLabel(name);
  fragtally::UseLineCutter(cut);
  for (auto _ : state) {
    fragtally::GameTables tables;
    fragtally::AnalyzeLog(tables, log, static_cast<int64_t>(log.size()));
    benchmark::DoNotOptimize(tables.GameCount);
  }
  fragtally::UseLineCutter(cutters.front().second);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_AnalyzeLogWithCutter)
    ->DenseRange(0, static_cast<int>(fragtally::LineCutters().size()) - 1)
    ->Unit(benchmark::kMillisecond);

void BM_GameResults(benchmark::State& state) {
  const std::string& log = Log();
  fragtally::GameTables tables;
  fragtally::AnalyzeLog(tables, log, static_cast<int64_t>(log.size()));
  int64_t g = 1;
  for (auto _ : state) {
    auto results = fragtally::ComputeGameResults(tables, g);
    benchmark::DoNotOptimize(results);
    g = g % tables.GameCount + 1;
  }
}
BENCHMARK(BM_GameResults)->Unit(benchmark::kMicrosecond);

}  // namespace
