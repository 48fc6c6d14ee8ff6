/*
 * Checks fragtally-report's command-line handling in three table-driven or direct tests. Each
 * argument list goes through ParseArguments, whose action, error text and options are compared
 * with the expected values. Whole lists also go through RunReport against a one-game temporary
 * log, which checks the exit status and that output lands on exactly one stream. FileNamePart is
 * checked on bare, nested and rooted paths.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Report.h"
#include "ReportOptions.h"

namespace fragtally::report {
namespace {

// One expected parse. Its fields after action default to what a plain "a.log" run gives, so a case
// in the table only lists values up to the last one that differs.
struct ParseCase {
  std::vector<std::string> args;
  Action action;
  OutputMode mode = OutputMode::Text;
  std::string encoding = kDefaultEncoding;
  // Only the first log path is compared. In {"a.log", "b.log"} only "a.log" is checked, and after
  // "--" the word "--json" is a path.
  std::string log = "a.log";
  // Empty means no --html was given.
  std::string htmlDir = "";
  bool players = false;
  // nullopt means no --game was given. It is compared with the parsed optional as a whole, so a
  // parsed game where none is expected also fails.
  std::optional<int64_t> game = std::nullopt;
};

TEST(ReportOptions, ParsesArgumentLists) {
  const std::vector<ParseCase> cases = {
      {{"a.log"}, Action::Run},
      {{"--json", "a.log"}, Action::Run, OutputMode::Json},
      {{"a.log", "--list"}, Action::Run, OutputMode::List},
      {{"--json", "--json", "a.log"}, Action::Run, OutputMode::Json},
      {{"--encoding", "WINDOWS-1251", "a.log"}, Action::Run, OutputMode::Text, "WINDOWS-1251"},
      {{"--list", "--encoding=KOI8-R", "a.log"}, Action::Run, OutputMode::List, "KOI8-R"},
      {{"--", "--json"}, Action::Run, OutputMode::Text, kDefaultEncoding, "--json"},
      {{"-"}, Action::Run, OutputMode::Text, kDefaultEncoding, "-"},
      {{"--help"}, Action::Help},
      {{"a.log", "-h"}, Action::Help},
      {{"--version"}, Action::Version},
      {{}, Action::UsageError},
      {{"a.log", "b.log"}, Action::Run},
      {{"a.log", "-", "-"}, Action::UsageError},
      {{"--json", "--list", "a.log"}, Action::UsageError},
      {{"--encoding"}, Action::UsageError},
      {{"a.log", "--encoding"}, Action::UsageError},
      {{"--encoding=", "a.log"}, Action::UsageError},
      {{"--xml", "a.log"}, Action::UsageError},
      {{"--csv", "a.log"}, Action::Run, OutputMode::Csv},
      {{"--csv", "--follow", "a.log"}, Action::Run, OutputMode::Csv},
      {{"--html", "site", "a.log"}, Action::Run, OutputMode::Html, kDefaultEncoding, "a.log", "site"},
      {{"a.log", "--html=my site"}, Action::Run, OutputMode::Html, kDefaultEncoding, "a.log", "my site"},
      {{"--html", "s", "--html=s", "a.log"}, Action::Run, OutputMode::Html, kDefaultEncoding, "a.log", "s"},
      {{"--players", "a.log"}, Action::Run, OutputMode::Text, kDefaultEncoding, "a.log", "", true},
      {{"--json", "--players", "a.log"}, Action::Run, OutputMode::Json, kDefaultEncoding, "a.log", "", true},
      {{"--game", "12", "--csv", "a.log"}, Action::Run, OutputMode::Csv, kDefaultEncoding, "a.log", "", false, 12},
      {{"--game=1", "--html", "d", "a.log"}, Action::UsageError},
      {{"--html", "d", "--game", "2", "a.log"}, Action::UsageError},
      {{"--html", "d", "--title", "My league", "a.log"}, Action::Run, OutputMode::Html, kDefaultEncoding, "a.log", "d"},
      {{"--html", "d", "--title=", "a.log"}, Action::UsageError},
      {{"--title", "T", "--json", "a.log"}, Action::UsageError},
      {{"--players", "--game", "2", "a.log"}, Action::Run, OutputMode::Text, kDefaultEncoding, "a.log", "", true, 2},
      {{"--html", "a.log"}, Action::UsageError},
      {{"--html=", "a.log"}, Action::UsageError},
      {{"--html", "a", "--html", "b", "a.log"}, Action::UsageError},
      {{"--csv", "--json", "a.log"}, Action::UsageError},
      {{"--html", "d", "--list", "a.log"}, Action::UsageError},
      {{"--players", "--csv", "a.log"}, Action::UsageError},
      {{"--players", "--html", "d", "a.log"}, Action::UsageError},
      {{"--players", "--follow", "a.log"}, Action::UsageError},
      {{"--html", "d", "--follow", "a.log"}, Action::Run, OutputMode::Html, kDefaultEncoding, "a.log", "d"},
      {{"--game", "1", "--follow", "a.log"}, Action::UsageError},
      {{"--game", "0", "a.log"}, Action::UsageError},
      {{"--game", "a.log"}, Action::UsageError},
      {{"-j", "a.log"}, Action::UsageError},
      {{"--json"}, Action::UsageError},
  };
  // Every case is checked against the action. Options are only compared for Run cases.
  for (const ParseCase& c : cases) {
    std::string shown;
    // The brackets make each argument visible in the failure trace, including empty ones and ones
    // with spaces, e.g. "[--html=my site][a.log]".
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    ParsedArguments parsed = ParseArguments(c.args);
    EXPECT_EQ(parsed.action, c.action);
    // A usage error must carry a reason to print, not just the action.
    if (c.action == Action::UsageError) {
      EXPECT_FALSE(parsed.error.empty());
    }
    if (c.action != Action::Run) continue;
    EXPECT_EQ(parsed.options.mode, c.mode);
    EXPECT_EQ(parsed.options.encoding, c.encoding);
    // ASSERT leaves the whole test on failure, so front() below is never called on an empty list.
    ASSERT_FALSE(parsed.options.logPaths.empty());
    EXPECT_EQ(parsed.options.logPaths.front(), c.log);
    EXPECT_EQ(parsed.options.htmlDir, c.htmlDir);
    EXPECT_EQ(parsed.options.players, c.players);
    EXPECT_EQ(parsed.options.game, c.game);
  }
}

// Exit status and which stream gets the words, for whole argument lists.
TEST(ReportOptions, ExitStatusOfArgumentLists) {
  // The process id keeps concurrent runs of the test binary from sharing one file.
  const std::string log = testing::TempDir() + "fragtally_options_test_" + std::to_string(::getpid()) + ".log";
  // A single opening line is the whole log: enough for the Run cases to have a readable game.
  std::ofstream(log) << "  0:01 InitGame: \\g_gametype\\dm\\gamename\\X\\mapname\\m\\\n";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {
      {{log}, kExitOk},
      {{"--json", log}, kExitOk},
      {{"--list", "--encoding", "windows-1251", log}, kExitOk},
      {{"--help"}, kExitOk},
      {{"--version"}, kExitOk},
      {{log + ".missing"}, kExitUnreadable},
      {{}, kExitUsage},
      {{"--json", "--list", log}, kExitUsage},
      {{"--encoding", "NO-SUCH-CODEPAGE", log}, kExitUsage},
      {{"--encoding", "UTF-8", log}, kExitUsage},
      // A bad encoding is a usage error even when the file is missing too.
      {{"--encoding", "NO-SUCH-CODEPAGE", log + ".missing"}, kExitUsage},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    std::ostringstream out, err;
    // The '.' is the decimal separator handed to the report.
    EXPECT_EQ(RunReport(c.args, out, err, '.'), c.status);
    // Success must write to stdout only, and any failure to stderr only, so nothing is
    // half-written on stdout.
    if (c.status == kExitOk) {
      EXPECT_FALSE(out.str().empty());
      EXPECT_EQ(err.str(), "");
    } else {
      EXPECT_EQ(out.str(), "");
      EXPECT_FALSE(err.str().empty());
    }
    // Usage errors add the usage line after the reason. This also holds for the bad encoding with
    // a missing file, which must report the encoding rather than kExitUnreadable.
    if (c.status == kExitUsage) {
      EXPECT_NE(err.str().find("usage: fragtally-report"), std::string::npos);
    }
  }
  // The file is removed after the loop; an earlier fatal failure would leave it in the temporary
  // folder.
  std::remove(log.c_str());
}

// Everything up to the last '/' is dropped, including a lone leading one.
TEST(ReportOptions, FileNamePartOfPath) {
  EXPECT_EQ(FileNamePart("games_mp.log"), "games_mp.log");
  EXPECT_EQ(FileNamePart("logs/old/games_mp.log"), "games_mp.log");
  EXPECT_EQ(FileNamePart("/games_mp.log"), "games_mp.log");
}

}  // namespace
}  // namespace fragtally::report
