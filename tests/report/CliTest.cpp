// The built program, run as a user runs it: exit status, what goes to
// stdout and stderr, and whole real logs.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using fragtally::test::Outcome;

// Each test runs the built program through Report, which returns an Outcome holding the exit
// status, stdout and stderr; dir_ and File give each test a folder to put logs in.
class Cli : public fragtally::test::TestFolder {};

// Counts newline characters only, so a last line with no '\n' is not counted: "a\nb" gives 1,
// "a\nb\n" gives 2.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The two paths fail for different reasons, a file that is not there and a folder given as a log,
// and each mode must turn either into status 1, an empty stdout and exactly one stderr line that
// ends in the system's reason text.
TEST_F(Cli, UnreadableLogIsOneLineOnStderr) {
  struct Case {
    std::string path, reason;
  };
  const std::vector<Case> cases = {
      {(dir_ / "missing.log").string(), "No such file or directory"},
      {dir_.string(), "Is a directory"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"--list", "--json"}) {
      SCOPED_TRACE(c.path + " " + mode);
      Outcome run = Report({mode, c.path});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      // Tests pass the JSON test only when the file is made of both of them.
      EXPECT_EQ(run.err, "fragtally-report: cannot read '" + c.path + "': " + c.reason + "\n");
    }
  }
}

// The version line must match exactly, and help must go to stdout with status 0.
TEST_F(Cli, ArgumentsHelpAndVersion) {
  Outcome version = Report({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "fragtally-report 0.8.0.4\n");

  Outcome help = Report({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with start position 0 can only match at the very beginning, so this checks that the help
  // text begins with the usage line.
  EXPECT_EQ(help.out.rfind("usage: fragtally-report", 0), 0u);
  EXPECT_EQ(help.err, "");

  // No arguments, an unknown option and an unknown encoding are each usage errors: status 2,
  // nothing on stdout, and the usage text on stderr.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--bogus", "x.log"}, {"--encoding", "NO-SUCH", "x.log"}}) {
    Outcome bad = Report(args);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("usage: fragtally-report"), std::string::npos) << bad.err;
  }
}

// An empty file and a file of binary noise must both be read without an error, whatever the output
// mode.
TEST_F(Cli, OddFilesRunCleanly) {
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919 + i / 13) % 256);
  // The noise ends in an InitGame line cut off inside its key, which is what a reader running off
  // the end of a key would meet.
  binary += "  1:00 InitGame: \\g_gametype\\";  // cut off inside the key
  const std::string empty = File("empty.log", "");
  const std::string noise = File("noise.bin", binary);

  Outcome json = Report({"--json", empty});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out)["game_count"], 0);
  // The log field holds the file name as given to File, not the folder path.
  EXPECT_EQ(nlohmann::json::parse(json.out)["log"], "empty.log");

  for (const std::string& log : {empty, noise}) {
    // "--" is passed in place of a mode, so the program runs with its default output.
    for (const char* mode : {"--json", "--list", "--"}) {
      SCOPED_TRACE(log + " " + mode);
      Outcome run = Report({mode, log});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      if (std::string(mode) == "--json") {
        // accept only checks that the text parses, without throwing on bad JSON.
        EXPECT_TRUE(nlohmann::json::accept(run.out));
      }
    }
  }
}

TEST_F(Cli, SampleLog) {
  Outcome list = Report({"--list", FRAGTALLY_SAMPLE_LOG});
  ASSERT_EQ(list.status, 0) << list.err;
  // The list output has one line per game, so the sample log must hold four games.
  EXPECT_EQ(Lines(list.out), 4u);
  Outcome json = Report({"--json", FRAGTALLY_SAMPLE_LOG});
  ASSERT_EQ(json.status, 0) << json.err;
  nlohmann::json j = nlohmann::json::parse(json.out);
  std::vector<std::string> types;
  for (const auto& game : j["games"]) {
    types.push_back(game["game_type_name"]);
    EXPECT_NE(game["length"], nullptr);
    // Each game must have a length and at least four players, and the game types must appear in
    // this order.
    EXPECT_GE(game["player_count"].get<int>(), 4);
  }
  EXPECT_EQ(types,
            (std::vector<std::string>{"Team Deathmatch", "Deathmatch", "Capture the Flag", "Search and Destroy"}));
  // The sample holds a name that must come out decoded to UTF-8.
  EXPECT_NE(json.out.find("Dvořák"), std::string::npos);
}

TEST_F(Cli, RealLogs) {
  std::string why;
  const fs::path folder = fragtally::test::RealLogsFolder(&why);
  // With no folder of real logs the test is skipped, and the reason is shown.
  if (folder.empty()) GTEST_SKIP() << why;
  for (const fragtally::test::RealLog& real : fragtally::test::RealLogs()) {
    const fs::path log = folder / real.file;
    ASSERT_TRUE(fs::exists(log)) << log;
    SCOPED_TRACE(real.file);
    const std::string encoding = real.encoding;
    const int64_t games = real.games;

    Outcome text = Report({"--encoding", encoding, log.string()});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    Outcome list = Report({"--list", "--encoding", encoding, log.string()});
    EXPECT_EQ(list.status, 0) << list.err;
    // The list must have one line per game, and the JSON must have the same count both in
    // game_count and in the games array.
    EXPECT_EQ(Lines(list.out), static_cast<size_t>(games));
    Outcome json = Report({"--json", "--encoding", encoding, log.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["game_count"], games);
    EXPECT_EQ(j["games"].size(), static_cast<size_t>(games));

    // The CSV has a row per player per game; the totals add up the games.
    int64_t players = 0, kills = 0, deaths = 0;
    for (const auto& game : j["games"]) {
      players += game["player_count"].get<int64_t>();
      for (const auto& p : game["players"]) {
        kills += p["kills"].get<int64_t>();
        deaths += p["deaths"].get<int64_t>();
      }
    }
    Outcome csv = Report({"--csv", "--encoding", encoding, log.string()});
    EXPECT_EQ(csv.status, 0) << csv.err;
    // The CSV adds one header line to its rows: games of 4 and 6 players give 11 lines.
    EXPECT_EQ(static_cast<int64_t>(Lines(csv.out)), players + 1);
    // The totals per player must add up to the same kills and deaths as the per-game entries, so
    // no kill is lost or counted twice when games are merged.
    Outcome totals = Report({"--players", "--json", "--encoding", encoding, log.string()});
    ASSERT_EQ(totals.status, 0) << totals.err;
    int64_t totalKills = 0, totalDeaths = 0;
    const nlohmann::json totalsJson = nlohmann::json::parse(totals.out);
    for (const auto& p : totalsJson["players"]) {
      totalKills += p["kills"].get<int64_t>();
      totalDeaths += p["deaths"].get<int64_t>();
    }
    EXPECT_EQ(totalKills, kills);
    EXPECT_EQ(totalDeaths, deaths);
  }
}

}  // namespace
