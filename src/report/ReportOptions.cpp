#include "ReportOptions.h"

namespace fragtally::report {

std::string UsageLine() {
  return "usage: fragtally-report [--json | --list] [--follow] [--encoding NAME] LOG\n";
}

std::string HelpText() {
  return UsageLine() +
         "\n"
         "Reads a game server log, splits it into games and reports who killed whom.\n"
         "LOG may be compressed with gzip; \"-\" reads standard input (a file named \"-\" is \"./-\").\n"
         "\n"
         "  (no option)      a readable report of every game: header, players, kill matrix\n"
         "  --list           one line per game: number, start, end, game type, map, players\n"
         "  --json           every game's results as one JSON object\n"
         "  --follow         report the log, then wait for it to grow and report each game\n"
         "                   as it ends (JSON: one object per line); goes on when the log\n"
         "                   is truncated or replaced; Ctrl+C ends it\n"
         "  --encoding NAME  8-bit code page of the names in the log (default " +
         std::string(kDefaultEncoding) +
         ")\n"
         "  --help           show this help and exit\n"
         "  --version        show the version and exit\n"
         "\n"
         "Exit status: 0 done, 1 the log cannot be read, 2 wrong arguments,\n"
         "3 the log changed while it was read or its compressed data is damaged\n"
         "  (the results cover what was read).\n";
}

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  ParsedArguments result;
  auto fail = [&result](std::string why) {
    result.action = Action::UsageError;
    result.error = std::move(why);
    return result;
  };

  bool modeGiven = false;
  bool optionsEnded = false;
  std::vector<std::string> logs;
  auto setMode = [&](OutputMode mode) {
    if (modeGiven && result.options.mode != mode) return false;
    modeGiven = true;
    result.options.mode = mode;
    return true;
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone is a file name like any other.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      logs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      result.action = Action::Help;
      return result;
    } else if (arg == "--version") {
      result.action = Action::Version;
      return result;
    } else if (arg == "--json") {
      if (!setMode(OutputMode::Json)) return fail("--json and --list exclude each other");
    } else if (arg == "--list") {
      if (!setMode(OutputMode::List)) return fail("--json and --list exclude each other");
    } else if (arg == "--follow") {
      result.options.follow = true;
    } else if (arg == "--encoding") {
      if (i + 1 >= args.size()) return fail("--encoding needs a name");
      result.options.encoding = args[++i];
      if (result.options.encoding.empty()) return fail("--encoding needs a name");
    } else if (arg.rfind("--encoding=", 0) == 0) {
      result.options.encoding = arg.substr(11);
      if (result.options.encoding.empty()) return fail("--encoding needs a name");
    } else {
      return fail("unknown option '" + arg + "'");
    }
  }

  if (logs.empty()) return fail("no log file given");
  if (logs.size() > 1) return fail("only one log file can be given");
  result.options.logPath = logs.front();
  result.action = Action::Run;
  return result;
}

}  // namespace fragtally::report
