#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "GameTables.h"
#include "LogAnalyzer.h"

namespace fragtally {

// Called now and then during a pass with the 1-based position of the next
// byte to read and the length of the log. Returning false stops the pass.
using ProgressStep = std::function<bool(int64_t ReadPos, int64_t L)>;

// Fills the tables from a whole log text. L is the length the file system
// reported; the pass never reads past the text it was given. Returns false
// when the progress step stopped the pass.
bool AnalyzeLog(GameTables& tables, std::string_view LogText, int64_t L, const ProgressStep& progress = {},
                AnalyzerOptions options = {});

}  // namespace fragtally
