// CSV, season totals and --game, run in-process on small logs whose numbers
// are worked out by hand.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Report.h"
#include "ReportOptions.h"
#include "TestLogs.h"
#include "TestSupport.h"

namespace fragtally::report {
namespace {

using Json = nlohmann::json;

// Three games. Game 1: two slots named Ann (they add up, the game counts
// once), Bob with colour codes, a team kill, a suicide, a fall. Game 2:
// Cy's two weapons tie (bar wins by name), Dee neither kills nor dies.
// Game 3 is never closed: no play time is known in it.
const char* const kSeason =
    "  0:00 InitGame: \\g_gametype\\dm\\gamename\\G1\\mapname\\m1\\\n"
    "  0:00 J;a;1;Ann\n"
    "  0:00 J;b;2;^1Bob\n"
    "  0:30 K;a;1;axis;Ann;b;2;allies;^1Bob;rifle;100;MOD_RIFLE_BULLET;head\n"
    "  1:00 J;c;3;Ann\n"
    "  1:30 K;b;2;allies;^1Bob;a;1;axis;Ann;knife;100;MOD_MELEE;torso_upper\n"
    "  2:00 K;b;2;allies;^1Bob;c;3;axis;Ann;rifle;100;MOD_RIFLE_BULLET;torso_lower\n"
    "  2:30 K;a;1;axis;Ann;c;3;axis;Ann;knife;100;MOD_MELEE;neck\n"
    "  3:00 K;b;2;allies;^1Bob;b;2;allies;^1Bob;grenade;100;MOD_SUICIDE;none\n"
    "  4:00 K;a;1;axis;Ann;;-1;world;;none;100;MOD_FALLING;none\n"
    "  5:00 Q;b;2;^1Bob\n"
    " 10:00 ShutdownGame:\n"
    " 10:05 InitGame: \\g_gametype\\tdm\\gamename\\G2\\mapname\\m2\\\n"
    " 10:05 J;a;1;Ann\n"
    " 10:05 J;d;4;Cy\n"
    " 11:00 K;a;1;axis;Ann;d;4;allies;Cy;mp40;100;MOD_HEAD_SHOT;torso_upper\n"
    " 11:30 K;a;1;axis;Ann;d;4;allies;Cy;bar;100;MOD_RIFLE_BULLET;left_leg_upper\n"
    " 12:00 K;d;4;allies;Cy;a;1;axis;Ann;knife;100;MOD_MELEE;torso_upper\n"
    " 12:05 J;e;5;Dee\n"
    " 12:30 K;d;4;allies;Cy;a;1;axis;Ann;rifle;100;MOD_RIFLE_BULLET;torso_upper\n"
    " 14:05 Q;e;5;Dee\n"
    " 15:05 ShutdownGame:\n"
    " 15:10 InitGame: \\g_gametype\\dm\\gamename\\G3\\mapname\\m1\\\n"
    " 15:10 J;b;2;Bob\n"
    " 15:20 J;d;4;Cy\n"
    " 15:25 J;f;6;Eve\n"
    " 16:00 K;d;4;allies;Cy;b;2;axis;Bob;rifle;100;MOD_RIFLE_BULLET;torso_upper\n";

class Outputs : public test::TestFolder {
 protected:
  test::Outcome RunIn(const std::vector<std::string>& args, char separator = '.') {
    std::ostringstream out, err;
    test::Outcome run;
    run.status = RunReport(args, out, err, separator);
    run.out = out.str();
    run.err = err.str();
    return run;
  }
};

TEST_F(Outputs, SeasonTotalsWorkedOutByHand) {
  const std::string log = File("season.log", kSeason);
  // Ann: 1 + 2 kills in game 1 (slots 1 and 3), 2 in game 2; deaths 3 + 0 + 2;
  // played 600 + 540 + 300 s; knife 3 against rifle 2; the kill of slot 1
  // by slot 3 is her team kill. Dee has no deaths (K/D —) and Eve no known
  // play time (F/min. —). Bob and Cy tie on score and kills: by name.
  // Bob's kill in game 3, which has no known play time, is left out of his
  // F/min.: 1 kill in 300 s.
  test::Outcome text = RunIn({"--players", log});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(
      text.out,
      "Name  Games  Kills  Deaths  Score   K/D  Play time  F/min.  Headshots  Team kills  Wins  Losses  Favourite "
      "weapon\n"
      "Ann       2      5       5      0  1.00   00:24:00    0.21          0           1     0       0  knife\n"
      "Dee       1      0       0      0     \xE2\x80\x94   00:02:00    0.00          0           0     0       0  "
      "\xE2\x80\x94\n"
      "Eve       1      0       0      0     \xE2\x80\x94   00:00:00       \xE2\x80\x94          0           0     0   "
      "    0  "
      "\xE2\x80\x94\n"
      "Bob       2      2       3     -1  0.67   00:05:00    0.20          1           0     0       0  rifle\n"
      "Cy        2      2       3     -1  0.67   00:05:00    0.40          1           0     0       0  bar\n");

  test::Outcome json = RunIn({"--players", "--json", log});
  ASSERT_EQ(json.status, 0) << json.err;
  const Json expected = Json::parse(R"({"players": [
      {"name": "Ann", "games": 2, "kills": 5, "deaths": 5, "score": 0, "play_time": 1440,
       "fpm": 0.20833333333333334, "headshots": 0, "team_kills": 1, "wins": 0, "losses": 0, "favourite_weapon": "knife"},
      {"name": "Dee", "games": 1, "kills": 0, "deaths": 0, "score": 0, "play_time": 120,
       "fpm": 0.0, "headshots": 0, "team_kills": 0, "wins": 0, "losses": 0, "favourite_weapon": null},
      {"name": "Eve", "games": 1, "kills": 0, "deaths": 0, "score": 0, "play_time": 0,
       "fpm": null, "headshots": 0, "team_kills": 0, "wins": 0, "losses": 0, "favourite_weapon": null},
      {"name": "Bob", "games": 2, "kills": 2, "deaths": 3, "score": -1, "play_time": 300,
       "fpm": 0.2, "headshots": 1, "team_kills": 0, "wins": 0, "losses": 0, "favourite_weapon": "rifle"},
      {"name": "Cy", "games": 2, "kills": 2, "deaths": 3, "score": -1, "play_time": 300,
       "fpm": 0.4, "headshots": 1, "team_kills": 0, "wins": 0, "losses": 0, "favourite_weapon": "bar"}]})");
  const Json actual = Json::parse(json.out);
  ASSERT_EQ(actual["players"].size(), expected["players"].size()) << json.out;
  for (size_t i = 0; i < expected["players"].size(); ++i) {
    const Json& e = expected["players"][i];
    const Json& a = actual["players"][i];
    std::vector<std::string> keys, expectedKeys;
    for (const auto& [k, v] : a.items()) keys.push_back(k);
    for (const auto& [k, v] : e.items()) expectedKeys.push_back(k);
    EXPECT_EQ(keys, expectedKeys);
    for (const auto& [k, v] : e.items()) {
      if (v.is_number_float()) {
        EXPECT_DOUBLE_EQ(a[k].get<double>(), v.get<double>()) << i << " " << k;
      } else {
        EXPECT_EQ(a[k], v) << i << " " << k;
      }
    }
  }

  // Game 2 alone; the user's decimal separator in the text.
  test::Outcome one = RunIn({"--players", "--game", "2", log}, ',');
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(
      one.out,
      "Name  Games  Kills  Deaths  Score   K/D  Play time  F/min.  Headshots  Team kills  Wins  Losses  Favourite "
      "weapon\n"
      "Ann       1      2       2      0  1,00   00:05:00    0,40          0           0     0       0  knife\n"
      "Cy        1      2       2      0  1,00   00:05:00    0,40          1           0     0       0  bar\n"
      "Dee       1      0       0      0     \xE2\x80\x94   00:02:00    0,00          0           0     0       0  "
      "\xE2\x80\x94\n");

  const std::string empty = File("empty.log", "");
  EXPECT_EQ(RunIn({"--players", empty}).out, "No players in log.\n");
  EXPECT_EQ(RunIn({"--players", "--json", empty}).out, "{\"players\":[]}\n");
}

// A CSV reader as RFC 4180 has it: fields between commas, quoted fields
// with doubled quotes, records ended by CR LF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i; i < text.size(); ++i) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          field += text[i];
        }
      }
    }
    while (i < text.size() && text[i] != ',' && text[i] != '\r') field += text[i++];
    record.push_back(std::move(field));
    field.clear();
    if (i < text.size() && text[i] == ',') {
      ++i;
    } else {
      EXPECT_EQ(text.compare(i, 2, "\r\n"), 0) << "record not ended by CR LF at " << i;
      i += 2;
      records.push_back(std::move(record));
      record.clear();
    }
  }
  return records;
}

// A slot counts under the last name it used in its game; wins and losses
// by the names of the result lines.
TEST_F(Outputs, SeasonTotalsByLastNameWithResults) {
  const std::string log = File("renames.log",
                               "  0:00 InitGame: \\g_gametype\\dm\\mapname\\m1\\\n"
                               "  0:00 J;a;1;Unknown Soldier\n"
                               "  0:00 J;b;2;Bob\n"
                               "  0:30 K;b;2;allies;Bob;a;1;axis;^1Van^7dal;rifle;100;MOD_RIFLE_BULLET;head\n"
                               "  1:00 W;;a;^1Vandal\n"
                               "  1:00 L;;b;Bob\n"
                               "  1:00 ShutdownGame:\n"
                               "  2:00 InitGame: \\g_gametype\\dm\\mapname\\m1\\\n"
                               "  2:00 J;a;1;Vandal\n"
                               "  2:00 J;b;2;Bob\n"
                               "  2:30 W;;b;Bob\n"
                               "  2:30 L;;a;Vandal\n"
                               "  3:00 ShutdownGame:\n");
  const test::Outcome json = RunIn({"--players", "--json", log});
  ASSERT_EQ(json.status, 0) << json.err;
  const Json players = Json::parse(json.out)["players"];
  ASSERT_EQ(players.size(), 2u) << json.out;
  EXPECT_EQ(players[0]["name"], "Vandal");
  EXPECT_EQ(players[0]["games"], 2);
  EXPECT_EQ(players[0]["kills"], 1);
  EXPECT_EQ(players[0]["wins"], 1);
  EXPECT_EQ(players[0]["losses"], 1);
  EXPECT_EQ(players[1]["name"], "Bob");
  EXPECT_EQ(players[1]["wins"], 1);
  EXPECT_EQ(players[1]["losses"], 1);
}

// A real log that ends inside a game: the kills of that game, whose play
// time is unknown, no longer count in the season's rate; and a result line
// names a whole side.
TEST_F(Outputs, SeasonTotalsOfARealLog) {
  std::string why;
  const std::filesystem::path folder = fragtally::test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  const test::Outcome json =
      RunIn({"--players", "--json", (folder / "lan-test1-tdm-ends-mid-game-modded.log").string()});
  ASSERT_EQ(json.status, 0) << json.err;
  bool found = false;
  const Json totals = Json::parse(json.out);
  for (const Json& p : totals["players"]) {
    if (p["name"] != "Doin it for the Kids") continue;
    found = true;
    EXPECT_EQ(p["kills"], 28);
    EXPECT_EQ(p["play_time"], 851);
    EXPECT_NEAR(p["fpm"].get<double>(), 0.99, 0.005);  // 1.97 with every kill
    EXPECT_EQ(p["wins"], 1);
  }
  EXPECT_TRUE(found) << json.out;
}

TEST_F(Outputs, CsvRowsAndQuoting) {
  const std::string season = File("season.log", kSeason);
  test::Outcome csv = RunIn({"--csv", season});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, 3), "gam");  // no byte order mark
  const std::vector<std::vector<std::string>> expected = {
      {"game", "start_time", "end_time", "game_type", "map", "slot", "id", "name", "kills", "deaths", "score", "fpm",
       "headshots", "team_kills", "log", "length_seconds", "play_seconds"},
      {"1", "0:00", "10:00", "dm", "m1", "1", "1", "Ann", "1", "3", "-2", "0.10", "0", "0", "season.log", "600", "600"},
      {"1", "0:00", "10:00", "dm", "m1", "2", "2", "Bob", "1", "3", "-2", "0.20", "1", "0", "season.log", "600", "300"},
      {"1", "0:00", "10:00", "dm", "m1", "3", "3", "Ann", "2", "0", "2", "0.22", "0", "1", "season.log", "600", "540"},
      {"2", "10:05", "15:05", "tdm", "m2", "1", "1", "Ann", "2", "2", "0", "0.40", "0", "0", "season.log", "300",
       "300"},
      {"2", "10:05", "15:05", "tdm", "m2", "2", "4", "Cy", "2", "2", "0", "0.40", "1", "0", "season.log", "300", "300"},
      {"2", "10:05", "15:05", "tdm", "m2", "3", "5", "Dee", "0", "0", "0", "0.00", "0", "0", "season.log", "300",
       "120"},
      // The game is never closed: no end time, no play time, no fpm.
      {"3", "15:10", "", "dm", "m1", "1", "2", "Bob", "1", "0", "1", "", "0", "0", "season.log", "", ""},
      {"3", "15:10", "", "dm", "m1", "2", "4", "Cy", "0", "1", "-1", "", "0", "0", "season.log", "", ""},
      {"3", "15:10", "", "dm", "m1", "3", "6", "Eve", "0", "0", "0", "", "0", "0", "season.log", "", ""},
  };
  EXPECT_EQ(ParseCsv(csv.out), expected);

  // What can reach a field from the log: commas, quotes, a CR inside a name
  // (a line feed ends the line), markup; the map's quote too. Each field
  // reads back as the display name, decoded, its control characters shown
  // as the text report shows them.
  const std::string hostile = File("hostile.log", test::kHostileLog);
  test::Outcome rows = RunIn({"--csv", hostile});
  ASSERT_EQ(rows.status, 0) << rows.err;
  EXPECT_NE(rows.out.find("\"Tom & \"\"Jerry\"\", 'the cat'\""), std::string::npos) << rows.out;
  EXPECT_NE(rows.out.find(",tab\\tand\\rcr\\x01!,"), std::string::npos) << rows.out;
  const auto records = ParseCsv(rows.out);
  ASSERT_EQ(records.size(), 8u);
  std::vector<std::string> names, maps;
  for (size_t r = 1; r < records.size(); ++r) {
    ASSERT_EQ(records[r].size(), 17u) << r;
    maps.push_back(records[r][4]);
    names.push_back(records[r][7]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"<script>alert(1)</script>", "\"><img src=x onerror=alert(1)>",
                                             "Tom & \"Jerry\", 'the cat'", "Dvořák & co", "tab\\tand\\rcr\\x01!",
                                             "<script>alert(1)</script>", "\"><img src=x onerror=alert(1)>"}));
  EXPECT_EQ(maps[0], "mp_a&b\"c'd<e>");

  // Texts a spreadsheet would run as formulas get a leading quote; numbers,
  // a negative score too, stay numbers.
  const std::string formulas = File("=formulas.log",
                                    "  0:00 InitGame: \\g_gametype\\+dm\\gamename\\G\\mapname\\-m\\\n"
                                    "  0:01 J;a;1;=1+1\n"
                                    "  0:02 J;b;2;@x\n"
                                    "  0:03 J;c;3;\tTab\n"
                                    "  0:04 K;a;1;;=1+1;b;2;;@x;rifle;100;MOD_RIFLE_BULLET;head\n"
                                    "  0:05 K;a;1;;=1+1;b;2;;@x;rifle;100;MOD_RIFLE_BULLET;head\n"
                                    "  1:00 ShutdownGame:\n");
  const auto guarded = ParseCsv(RunIn({"--csv", formulas}).out);
  ASSERT_EQ(guarded.size(), 4u);
  EXPECT_EQ(guarded[1], (std::vector<std::string>{"1", "0:00", "1:00", "'+dm", "'-m", "1", "1", "'=1+1", "0", "2", "-2",
                                                  "0.00", "0", "0", "'=formulas.log", "60", "59"}));
  EXPECT_EQ(guarded[2][7], "'@x");
  EXPECT_EQ(guarded[2][10], "2");
  EXPECT_EQ(guarded[3][7], "'\\tTab");

  // The header alone for a log without games; game 2 alone.
  EXPECT_EQ(RunIn({"--csv", File("empty.log", "")}).out,
            "game,start_time,end_time,game_type,map,slot,id,name,kills,deaths,score,fpm,headshots,team_kills,log,"
            "length_seconds,play_seconds\r\n");
  const auto game2 = ParseCsv(RunIn({"--csv", "--game", "2", season}).out);
  ASSERT_EQ(game2.size(), 4u);
  EXPECT_EQ(game2[3], expected[6]);
}

// A followed pipe gives the rows of each game as it ends, the last when the
// pipe closes: the same rows as the whole log's CSV.
TEST_F(Outputs, FollowedCsvIsTheSameCsv) {
  const std::string log = File("season.log", kSeason);
  const test::Outcome whole = RunIn({"--csv", log});
  const test::Outcome followed = test::RunCommand(
      "cat " + test::Quote(log) + " | env LC_ALL=C " + test::Quote(FRAGTALLY_REPORT_BIN) + " --follow --csv -", dir_);
  EXPECT_EQ(followed.status, 0) << followed.err;
  // Standard input is the log "-", a text that starts like a formula.
  std::string expected = whole.out;
  for (size_t at = 0; (at = expected.find(",season.log,", at)) != std::string::npos;) expected.replace(at, 12, ",'-,");
  EXPECT_EQ(followed.out, expected);
}

// Lines after a closing line still belong to the game until the next one
// opens: the streamed outputs wait for it and agree with the JSON.
TEST_F(Outputs, StreamedGamesAreCompleteGames) {
  const std::string log = File("late.log",
                               "  0:00 InitGame: \\g_gametype\\dm\\gamename\\A\\mapname\\m\\\n"
                               "  0:01 J;a;1;Ann\n"
                               "  0:02 J;b;2;Bob\n"
                               "  1:00 ShutdownGame:\n"
                               "  1:01 K;b;2;;Bob;a;1;;Ann;knife;100;MOD_MELEE;head\n"
                               "  1:02 J;c;3;Late\n"
                               "  1:05 InitGame: \\g_gametype\\dm\\gamename\\B\\mapname\\m\\\n");
  const Json json = Json::parse(RunIn({"--json", log}).out);
  const auto csv = ParseCsv(RunIn({"--csv", log}).out);
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_EQ(json["games"][0]["players"][0]["kills"], 1);
  EXPECT_EQ(csv[1][8], "1");
  EXPECT_EQ(csv[3][7], "Late");
  const std::string totals = RunIn({"--players", log}).out;
  EXPECT_NE(totals.find("\nAnn       1      1"), std::string::npos) << totals;
}

TEST_F(Outputs, GameNumberBounds) {
  const std::string log = File("season.log", kSeason);  // three games
  const std::string empty = File("empty.log", "");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // the start of the first line on stderr
  };
  const std::vector<Case> cases = {
      {{"--game", "1", log}, kExitOk, ""},
      {{"--game=3", "--list", log}, kExitOk, ""},
      {{"--game", "3", "--json", log}, kExitOk, ""},
      {{"--game", "3", "--csv", log}, kExitOk, ""},
      {{"--game", "2", "--players", log}, kExitOk, ""},
      {{"--game", "4", log}, kExitUsage, "fragtally-report: --game 4: the log has 3 games\n"},
      {{"--game", "4", "--list", log}, kExitUsage, "fragtally-report: --game 4: the log has 3 games\n"},
      {{"--game", "4", "--json", log}, kExitUsage, "fragtally-report: --game 4: the log has 3 games\n"},
      {{"--game", "4", "--csv", log}, kExitUsage, "fragtally-report: --game 4: the log has 3 games\n"},
      {{"--game", "4", "--players", log}, kExitUsage, "fragtally-report: --game 4: the log has 3 games\n"},
      {{"--game", "99999999999", log}, kExitUsage, "fragtally-report: --game 99999999999: the log has 3 games\n"},
      {{"--game", "1", empty}, kExitUsage, "fragtally-report: --game 1: the log has no games\n"},
      {{"--game", "0", log}, kExitUsage, "fragtally-report: --game needs a game number from 1 up, not '0'\n"},
      {{"--game", "-1", log}, kExitUsage, "fragtally-report: --game needs a game number from 1 up, not '-1'\n"},
      {{"--game", "+2", log}, kExitUsage, "fragtally-report: --game needs a game number from 1 up, not '+2'\n"},
      {{"--game", "2x", log}, kExitUsage, "fragtally-report: --game needs a game number from 1 up, not '2x'\n"},
      {{"--game", "99999999999999999999", log},
       kExitUsage,
       "fragtally-report: --game needs a game number from 1 up, not '99999999999999999999'\n"},
      {{log, "--game"}, kExitUsage, "fragtally-report: --game needs a game number\n"},
      {{"--game", "1", "--follow", log}, kExitUsage, "fragtally-report: --game and --follow exclude each other\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    test::Outcome run = RunIn(c.args);
    EXPECT_EQ(run.status, c.status);
    if (c.status == kExitOk) {
      EXPECT_EQ(run.err, "");
      EXPECT_FALSE(run.out.empty());
    } else {
      // Nothing half-written on stdout, and the usage line after the reason.
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, c.err + UsageLine());
    }
  }

  // One game's outputs are that game's part of the whole.
  const Json all = Json::parse(RunIn({"--json", log}).out);
  const Json one = Json::parse(RunIn({"--json", "--game", "2", log}).out);
  EXPECT_EQ(one["game_count"], 3);
  ASSERT_EQ(one["games"].size(), 1u);
  EXPECT_EQ(one["games"][0], all["games"][1]);
  EXPECT_EQ(RunIn({"--list", "--game", "2", log}).out, "2  10:05  15:05  tdm  m2  3\n");
  const std::string text = RunIn({"--game", "3", log}).out;
  EXPECT_EQ(text.rfind("LOG FILE: season.log\n\n---", 0), 0u) << text;
  EXPECT_NE(text.find("Games in log: 3/3\n"), std::string::npos);
  EXPECT_EQ(text.find("Games in log: 2/3"), std::string::npos);
}

}  // namespace
}  // namespace fragtally::report
