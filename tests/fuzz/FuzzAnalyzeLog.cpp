// libFuzzer target: any bytes as a log must analyse, and every game's
// results must compute, without a crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "TextHelpers.h"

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
  return 0;
}
