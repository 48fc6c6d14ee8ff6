/*
 * Turns the argument list into a ParsedArguments. One pass sorts each argument into a log path or
 * an option, and options with a value take it either from the next argument or from after "=".
 * After the pass, the combinations are checked before Run is returned. A rejected argument returns
 * at once as UsageError with a one-line reason, while --help and --version return as soon as they
 * are seen and skip every later check. ModeOption names a mode back as its option for those
 * reasons.
 */
#include "ReportOptions.h"

#include <algorithm>
#include <charconv>

namespace fragtally::report {

// HelpText begins with this same text, so the usage shown on an error and the one in --help always
// match.
std::string UsageLine() {
  return "usage: fragtally-report [--list | --json | --csv | --html DIR [--title TEXT]\n"
         "                        [--min-play MINUTES]]\n"
         "                        [--players] [--game N] [--follow] [--encoding NAME]\n"
         "                        LOG...\n";
}

// The default encoding is spliced in from kDefaultEncoding, so the help follows that constant.
std::string HelpText() {
  return UsageLine() +
         "\n"
         "Reads game server logs, splits them into games and reports who killed whom.\n"
         "Several logs are one season, read in the order given, with the games numbered\n"
         "across them (a rotated set: games.log.2.gz games.log.1 games.log). A LOG may\n"
         "be compressed with gzip; \"-\" reads standard input, once (a file named \"-\"\n"
         "is \"./-\").\n"
         "\n"
         "  (no option)      a readable report of every game: header, players, kill matrix\n"
         "  --list           one line per game: number, start, end, game type, map,\n"
         "                   players\n"
         "  --json           every game's results as one JSON object\n"
         "  --csv            one row per player per game, with a header line (RFC 4180)\n"
         "  --html DIR       a static web site in DIR, created if needed: index.html, one\n"
         "                   page per game (game-001.html, ...), players.html, style.css\n"
         "                   and the map pictures found, in DIR/maps; the files of an\n"
         "                   earlier site there that this one has not are removed (the\n"
         "                   site lists its files in DIR/.fragtally-site), no other file\n"
         "  --title TEXT     the site's title; by default the server's name (sv_hostname)\n"
         "                   of the first game, else the first log's file name\n"
         "  --min-play MINUTES  the site's rankings give rates (K/D, F/min., shares) only\n"
         "                   to players who played this long (default 10); the others\n"
         "                   are listed below them\n"
         "  --players        season totals by player name, sorted by score: a table, or\n"
         "                   JSON with --json\n"
         "  --game N         only game N (counted from 1) of any output but --html; a\n"
         "                   number past the last game is an error\n"
         "  --follow         report the logs, then wait for the last to grow and report\n"
         "                   each game as it ends (JSON: one object per line; CSV: the\n"
         "                   game's rows); goes on when the log is truncated or\n"
         "                   replaced; Ctrl+C ends it; with --html the site is\n"
         "                   written, then brought up to date as each game ends\n"
         "                   (only the pages that change); not with --players or\n"
         "                   --game\n"
         "  --encoding NAME  8-bit code page of the names in the log (default\n"
         "                   " +
         std::string(kDefaultEncoding) +
         "); every output is UTF-8\n"
         "  --help           show this help and exit\n"
         "  --version        show the version and exit\n"
         "\n"
         "Map pictures for --html are found as the window finds them: NAME.jpg for map\n"
         "NAME (any letter case) in $XDG_DATA_HOME/fragtally/levelshots (by default\n"
         "~/.local/share/fragtally/levelshots), then in the window program's levelshots.\n"
         "\n"
         "Exit status: 0 done, 1 a log cannot be read (nothing is written) or the output\n"
         "cannot be written, 2 wrong arguments (also a --game past the last game),\n"
         "3 a log changed while it was read or its compressed data is damaged (the\n"
         "  results cover what was read; the logs after it are read too).\n";
}

namespace {

// In each message built below, the mode is never Text: setMode only ever sets the four modes that
// have an option, and the --players check excludes Text first.
const char* ModeOption(OutputMode mode) {
  switch (mode) {
    case OutputMode::Text:
      return "";
    case OutputMode::List:
      return "--list";
    case OutputMode::Json:
      return "--json";
    case OutputMode::Csv:
      return "--csv";
    case OutputMode::Html:
      return "--html";
  }
  // Reached only by a value outside the enum's five members.
  return "";
}

// A game number as given: plain digits, 1 up.
std::optional<int64_t> GameNumber(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  // Refuses empty text and a leading sign before parsing, since from_chars would take "-" for a
  // signed type.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr != end refuses trailing text such as "12x", ec refuses digits past int64_t, and value < 1
  // refuses "0" and "000"; leading zeros pass, so "007" is 7.
  if (ec != std::errc() || ptr != end || value < 1) return std::nullopt;
  return value;
}

}  // namespace

// A repeated --game, --title or --encoding keeps the last value given, while a repeated mode or
// --html folder must agree with the first.
ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  ParsedArguments result;
  ReportOptions& options = result.options;
  // Returns a copy of result, so each caller can return it directly; the options set so far stay
  // in it but are marked UsageError.
  auto fail = [&result](std::string why) {
    result.action = Action::UsageError;
    result.error = std::move(why);
    return result;
  };

  bool modeGiven = false;
  bool optionsEnded = false;
  // Needed because the default of 10 cannot tell whether --min-play was given, and the check after
  // the loop refuses it outside Html.
  bool minPlayGiven = false;
  std::vector<std::string> logs;
  auto setMode = [&](OutputMode mode) {
    // The same mode twice, as in "--json --json", is accepted; only a different second mode fails.
    // Text is never set, so giving no mode means Text.
    if (modeGiven && options.mode != mode) return false;
    modeGiven = true;
    options.mode = mode;
    return true;
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone is a file name like any other.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      logs.push_back(arg);
      continue;
    }
    // Options with a value take it as the next argument or after "=".
    std::string value;
    // "--game 3" consumes the next argument by advancing i, "--game=3" takes the text after "=",
    // and a bare "--game" as the last argument returns false. "--game=" returns true with an empty
    // value, so callers test the value itself.
    auto takesValue = [&](std::string_view name) {
      if (arg == name) {
        if (i + 1 >= args.size()) return false;
        value = args[++i];
        return true;
      }
      // The "=" test keeps "--gamer" from being read as "--game"; it falls through to the
      // unknown-option error.
      if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
      }
      return false;
    };
    // Selects the branch by the option's name alone, bare or with "=", so a missing value gets
    // that option's message instead of "unknown option".
    auto named = [&](std::string_view name) {
      return arg == name ||
             (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=');
    };

    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      result.action = Action::Help;
      return result;
    } else if (arg == "--version") {
      result.action = Action::Version;
      return result;
    } else if (arg == "--json" || arg == "--list" || arg == "--csv") {
      const OutputMode mode = arg == "--json" ? OutputMode::Json : arg == "--list" ? OutputMode::List : OutputMode::Csv;
      if (!setMode(mode)) return fail(arg + " and " + ModeOption(options.mode) + " exclude each other");
    } else if (named("--html")) {
      if (!takesValue("--html") || value.empty()) return fail("--html needs a folder");
      if (!setMode(OutputMode::Html))
        return fail(std::string("--html and ") + ModeOption(options.mode) + " exclude each other");
      // setMode lets --html through a second time, so this test refuses two different folders
      // while allowing the same folder twice.
      if (!options.htmlDir.empty() && options.htmlDir != value) return fail("only one --html folder can be given");
      options.htmlDir = value;
    } else if (named("--title")) {
      if (!takesValue("--title") || value.empty()) return fail("--title needs a text");
      options.title = value;
    } else if (named("--min-play")) {
      if (!takesValue("--min-play")) return fail("--min-play needs a number of minutes");
      // GameNumber refuses zero, so the exact text "0" is admitted here: "0" gives 0 and "15"
      // gives 15, while "00" and "100001" are refused.
      const std::optional<int64_t> minutes = value == "0" ? std::optional<int64_t>(0) : GameNumber(value);
      if (!minutes || *minutes > 100000) return fail("--min-play needs a number of minutes, not '" + value + "'");
      options.minPlayMinutes = *minutes;
      minPlayGiven = true;
    } else if (arg == "--players") {
      options.players = true;
    } else if (named("--game")) {
      if (!takesValue("--game")) return fail("--game needs a game number");
      const std::optional<int64_t> game = GameNumber(value);
      if (!game) return fail("--game needs a game number from 1 up, not '" + value + "'");
      options.game = game;
    } else if (arg == "--follow") {
      options.follow = true;
    } else if (named("--encoding")) {
      if (!takesValue("--encoding") || value.empty()) return fail("--encoding needs a name");
      options.encoding = value;
    } else {
      return fail("unknown option '" + arg + "'");
    }
  }

  // These checks run after the loop, so option order does not matter: "--players --csv" and "--csv
  // --players" are both refused.
  if (options.players && options.mode != OutputMode::Text && options.mode != OutputMode::Json)
    return fail(std::string("--players prints a table, or JSON with --json; not with ") + ModeOption(options.mode));
  if (options.mode == OutputMode::Html && options.game)
    return fail("--game and --html exclude each other: a site of one game would replace the site of every game");
  if (options.title && options.mode != OutputMode::Html) return fail("--title names the site of --html");
  if (minPlayGiven && options.mode != OutputMode::Html) return fail("--min-play is for the rankings of --html");
  // A followed log has no last game, so neither a game number nor season totals can be settled.
  if (options.follow) {
    // A followed log has no last game, so neither a game number past it nor
    // totals or an index can be settled.
    if (options.game) return fail("--game and --follow exclude each other");
    if (options.players) return fail("--players and --follow exclude each other");
  }
  if (logs.empty()) return fail("no log file given");
  // Standard input can be read once only.
  if (std::count(logs.begin(), logs.end(), "-") > 1) return fail("standard input ('-') can be given only once");
  options.logPaths = std::move(logs);
  result.action = Action::Run;
  return result;
}

}  // namespace fragtally::report
