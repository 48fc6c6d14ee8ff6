#include "Writers.h"

namespace fragtally::report {

int64_t ReportContext::GameCount() const {
  int64_t count = 0;
  for (const ReportLog& log : logs) count += log.tables->GameCount;
  return count;
}

ReportContext::Where ReportContext::Locate(int64_t g) const {
  // A season has a handful of logs: a walk is as fast as a search.
  int64_t before = 0;
  for (size_t l = 0; l + 1 < logs.size(); ++l) {
    if (g <= before + logs[l].tables->GameCount) return {l, g - before};
    before += logs[l].tables->GameCount;
  }
  return {logs.empty() ? 0 : logs.size() - 1, g - before};
}

GameResults ReportContext::Results(int64_t g) const {
  const Where at = Locate(g);
  GameResults results = ComputeGameResults(*logs[at.log].tables, at.game);
  results.number = g;
  return results;
}

}  // namespace fragtally::report
