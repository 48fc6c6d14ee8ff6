#include "AnalyzeLog.h"

#include <algorithm>

namespace fragtally {

bool AnalyzeLog(GameTables& tables, std::string_view LogText, int64_t L, const ProgressStep& progress,
                AnalyzerOptions options) {
  // Pieces small enough for the progress to move smoothly, large enough
  // that the steps cost nothing.
  constexpr size_t kPiece = 64 * 1024;
  LogAnalyzer pass(tables, options);
  const auto length = static_cast<size_t>(std::clamp<int64_t>(L, 0, static_cast<int64_t>(LogText.size())));
  for (size_t at = 0; at < length; at += kPiece) {
    if (progress && !progress(static_cast<int64_t>(at) + 1, L)) return false;
    pass.Feed(LogText.substr(at, std::min(kPiece, length - at)));
  }
  pass.Finish();
  return true;
}

}  // namespace fragtally
