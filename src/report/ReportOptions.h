#pragma once

// Command line of fragtally-report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fragtally::report {

enum class OutputMode { Text, List, Json, Csv, Html };

inline constexpr const char* kDefaultEncoding = "WINDOWS-1250";

struct ReportOptions {
  OutputMode mode = OutputMode::Text;
  // Season totals by player name instead of games: a table, or JSON.
  bool players = false;
  // Only this game (1 up); whether the log has it is known after reading.
  std::optional<int64_t> game;
  // Report the log as it stands, then each game as it ends, like `tail -F`.
  bool follow = false;
  std::string encoding = kDefaultEncoding;
  std::string htmlDir;               // the site's folder (Html only)
  std::optional<std::string> title;  // the site's title (Html only)
  // Rate columns of the site's rankings count players who played this long.
  int64_t minPlayMinutes = 10;
  // The logs of the season, in the order given; "-" at most once.
  std::vector<std::string> logPaths;
};

enum class Action { Run, Help, Version, UsageError };

struct ParsedArguments {
  Action action = Action::UsageError;
  ReportOptions options;
  std::string error;  // why the arguments are wrong (UsageError only)
};

// args excludes the program name.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

// One line: how to call the command.
std::string UsageLine();
// Full help text for --help.
std::string HelpText();

}  // namespace fragtally::report
