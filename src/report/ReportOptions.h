#pragma once

// Command line of fragtally-report.

#include <string>
#include <string_view>
#include <vector>

namespace fragtally::report {

enum class OutputMode { Text, List, Json };

inline constexpr const char* kDefaultEncoding = "WINDOWS-1250";

struct ReportOptions {
  OutputMode mode = OutputMode::Text;
  // Report the log as it stands, then each game as it ends, like `tail -F`.
  bool follow = false;
  std::string encoding = kDefaultEncoding;
  std::string logPath;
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
