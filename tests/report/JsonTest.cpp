/*
 * Runs made-up logs through AnalyzeLog into GameTables and then through the writers, and checks
 * the results. The JSON must match a documented object field by field, key order included. The
 * text, list and view outputs must show the given decimal separator, decoded names, escaped
 * control characters and their column layouts, including for games with no players or too many.
 * The list must come out the same whether or not a temporary file can be made. The game JSON that
 * the code writes as text must equal, byte for byte, the JSON library's dump of the same object,
 * for both made-up and real logs.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AnalyzeLog.h"
#include "Decoder.h"
#include "GameTables.h"
#include "TestLogs.h"
#include "Writers.h"

namespace fragtally::report {
namespace {

using Json = nlohmann::ordered_json;

// The made-up lines of the worked example of the log format.
const std::string kWorkedExample(fragtally::test::kWorkedExample);

// The documented object for that log, Bert's entries completed.
const char* const kExpected = R"json({ "log": "games_mp.log", "game_count": 1,
  "games": [ { "number": 1, "log": "games_mp.log", "game_name": "Arena", "game_type": "tdm", "game_type_name": "Team Deathmatch",
      "map": "harbor", "server_name": "", "start_time": "3:07", "end_time": "9:55", "length": 408, "player_count": 2,
      "players": [ { "slot": 1, "id": 5, "name": "Anna", "display_name": "Anna", "names": ["Anna"], "join_time": "3:09",
                     "quit_time": "7:40", "play_time": 271, "kills": 0, "deaths": 2, "score": -2, "fpm": 0.0,
                     "weapons": {}, "killed_by": {"none": 1, "rifle": 1}, "headshots": 0, "team_kills": 0 },
                   { "slot": 2, "id": 2, "name": "Bert", "display_name": "Bert", "names": ["Bert"], "join_time": "3:10",
                     "quit_time": "9:55", "play_time": 405, "kills": 1, "deaths": 1, "score": 0,
                     "fpm": 0.14814814814814814,
                     "weapons": {"rifle": 1}, "killed_by": {"grenade": 1}, "headshots": 1, "team_kills": 0 } ],
      "winners": [], "losers": [],
      "frags": [[0,0],[1,0]],
      "frag_weapons": [ { "attacker": 2, "victim": 1, "weapon": "rifle", "count": 1 } ],
      "view": { "game_info": "GAME: Arena (Team Deathmatch)", "players": "2",
                "time": "00:06:48 (3:07~9:55)", "games": "Games in log: 1/1",
                "rows": [ { "name": " 01 Anna", "tooltip": "3:09 ~ 7:40 (00:04:31)", "kills": "", "deaths": "2",
                            "score": "-2", "score_colour": "#C00000", "fpm": "0.00" },
                          { "name": " 02 Bert", "tooltip": "3:10 ~ 9:55 (00:06:45)", "kills": "1", "deaths": "1",
                            "score": "0", "score_colour": "#004040", "fpm": "0.15" } ] } } ] })json";

class ReportOf : public testing::Test {
 protected:
  // Resets tables_ before each analysis, so one test can write several logs without games from an
  // earlier call piling up. Every report names its log "games_mp.log" and uses the Windows-1250
  // decoder.
  std::string Write(void (*writer)(std::ostream&, const ReportContext&), const std::string& log, char separator = '.') {
    tables_ = GameTables();
    AnalyzeLog(tables_, log, static_cast<int64_t>(log.size()));
    std::ostringstream out;
    writer(out, ReportContext{{{&tables_, "games_mp.log"}}, decode_, separator});
    return out.str();
  }
  Json JsonOf(const std::string& log, char separator = '.') { return Json::parse(Write(WriteJson, log, separator)); }

  GameTables tables_;
  // The Windows-1250 decoder is built once per fixture by a lambda that is called on the spot.
  Decoder decode_ = [] {
    std::string error;
    return *Decoder::Create("WINDOWS-1250", error);
  }();
};

// Walks the expected object and compares every value and every key order,
// so a failure names the field.
void ExpectSame(const Json& actual, const Json& expected, const std::string& path) {
  SCOPED_TRACE(path);
  // type_name gives "number" for both integers and floats, so an expected 0.0 also accepts an
  // integer 0; the float branch below then compares them as doubles.
  ASSERT_EQ(actual.type_name(), std::string(expected.type_name()));
  if (expected.is_object()) {
    std::vector<std::string> actualKeys, expectedKeys;
    for (const auto& [k, v] : actual.items()) actualKeys.push_back(k);
    for (const auto& [k, v] : expected.items()) expectedKeys.push_back(k);
    // ordered_json keeps keys in the order they were inserted, so this catches fields that are
    // written in the wrong order.
    ASSERT_EQ(actualKeys, expectedKeys);
    for (const auto& [k, v] : expected.items()) ExpectSame(actual[k], v, path + "." + k);
  } else if (expected.is_array()) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      ExpectSame(actual[i], expected[i], path + "[" + std::to_string(i) + "]");
  } else if (expected.is_number_float()) {
    // Bert's fpm of 0.14814814814814814 is 1 kill over 405 seconds times 60, and it is compared
    // within a few units of the last place rather than as text.
    EXPECT_DOUBLE_EQ(actual.get<double>(), expected.get<double>());
  } else {
    EXPECT_EQ(actual, expected);
  }
}

TEST_F(ReportOf, WorkedExampleGivesTheDocumentedObject) {
  ExpectSame(JsonOf(kWorkedExample), Json::parse(kExpected), "$");
}

TEST_F(ReportOf, ViewTextsUseTheGivenDecimalSeparator) {
  // The separator only changes the view texts: the fpm shows as "0,15", while the number stays
  // 0.148….
  Json game = JsonOf(kWorkedExample, ',')["games"][0];
  EXPECT_EQ(game["view"]["rows"][1]["fpm"], "0,15");
  EXPECT_DOUBLE_EQ(game["players"][1]["fpm"].get<double>(), 1.0 / 405 * 60);  // a number, not text
}

TEST_F(ReportOf, LogBytesAreDecodedAndEscaped) {
  std::string log = kWorkedExample;
  // Replaces the 13 characters of Anna's join line with a name holding a colour code, Windows-1250
  // bytes, a tab and a trailing CR.
  log.replace(log.find("J;7f3a;5;Anna"), 13, "J;7f3a;5;^1Dvo\xF8\xE1k\t\r");
  const std::string text = Write(WriteJson, log);
  // The CR before the line feed is the line end, not part of the name.
  EXPECT_NE(text.find(R"("name":"^1Dvořák\t")"), std::string::npos) << text;
  Json row = Json::parse(text)["games"][0]["view"]["rows"][0];
  // The view row drops the "^1" that the player's name keeps.
  EXPECT_EQ(row["name"], " 01 Dvořák\t");
  // The text report shows a tab instead of letting it wreck the columns.
  const std::string report = Write(WriteText, log);
  // The tab shows as a backslash and t, while the line-end CR appears nowhere in the report.
  EXPECT_NE(report.find(" 01 Dvořák\\t "), std::string::npos) << report;
  EXPECT_EQ(report.find("\\r"), std::string::npos) << report;
}

TEST_F(ReportOf, GamesWithoutATable) {
  std::string log =
      "  0:00 InitGame: \\g_gametype\\dm\\gamename\\Empty\\mapname\\void\\\n"
      "  1:00 ShutdownGame:\n"
      "  1:00 InitGame: \\g_gametype\\dm\\gamename\\Crowd\\mapname\\hall\\\n";
  // Player ids 0 through 32 give 33 players, one more than the 32 that the view and the matrix
  // allow.
  for (int id = 0; id < 33; ++id) log += "  1:01 J;0;" + std::to_string(id) + ";P" + std::to_string(id) + "\n";
  log += "  1:30 K;0;1;;P1;0;0;;P0;knife;100;MOD_MELEE;head\n";  // no closing line

  Json games = JsonOf(log)["games"];
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0]["view"]["players"], "No players...");
  EXPECT_EQ(games[0]["players"], Json::array());
  EXPECT_EQ(games[0]["view"]["rows"], Json::array());
  EXPECT_EQ(games[1]["view"]["players"], "Too many players... (33>32)");
  EXPECT_EQ(games[1]["players"].size(), 33u);
  EXPECT_EQ(games[1]["view"]["rows"], Json::array());
  // With no ShutdownGame line the game has no end, so its length, play times and fpm are null,
  // while counted kills remain.
  EXPECT_EQ(games[1]["length"], nullptr);
  EXPECT_EQ(games[1]["players"][0]["play_time"], nullptr);
  EXPECT_EQ(games[1]["players"][0]["fpm"], nullptr);
  EXPECT_EQ(games[1]["players"][0]["kills"], 1);

  // The text report still lists the 33 players, without a matrix.
  const std::string text = Write(WriteText, log);
  EXPECT_NE(text.find("PLAYERS #: No players...\n"), std::string::npos);
  // The 33rd player still gets a line in the text report.
  EXPECT_NE(text.find("\n 33 P32 "), std::string::npos) << text;
  EXPECT_NE(text.find("No kill matrix for more than 32 players."), std::string::npos);
  EXPECT_EQ(text.find("Kills (row killed column)"), std::string::npos);
}

TEST_F(ReportOf, TextAndListLayout) {
  const std::string text = Write(WriteText, kWorkedExample);
  for (const char* line :
       {"Games in log: 1/1\n", "GAME: Arena (Team Deathmatch)\n", "MAPNAME: harbor\n", "PLAYERS #: 2\n",
        "TIME: 00:06:48 (3:07~9:55)\n", " 01 Anna              2     -2    0.00  3:09 ~ 7:40 (00:04:31)\n",
        " 02 Bert      1       1      0    0.15  3:10 ~ 9:55 (00:06:45)\n", "   1  2\n1  .  .\n2  1  .\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;

  // The second game starts at 123:45 and never ends, so its end shows as "-". Its six-character
  // time widens the time column, which right-aligns "3:07" under it.
  std::string twoGames =
      std::string(kWorkedExample) + "123:45 InitGame: \\g_gametype\\ctf\\gamename\\B\\mapname\\citadel\\\n";
  EXPECT_EQ(Write(WriteList, twoGames),
            "1    3:07  9:55  tdm  harbor   2\n"
            "2  123:45     -  ctf  citadel  0\n");
}

TEST_F(ReportOf, ListOfManyGamesKeepsItsLayoutInATemporaryFileOrInMemory) {
  // More lines than the list keeps in memory, and a last game that widens
  // the map column of every line before it, also those already in the file.
  std::string log;
  constexpr int kGames = 60000;
  // Minutes run g % 60, so start times repeat; together with the last game that makes 60000 games.
  for (int g = 1; g < kGames; ++g) log += std::to_string(g % 60) + ":00 InitGame: \\g_gametype\\tdm\\mapname\\m\\\n";
  log += "100:00 InitGame: \\g_gametype\\ctf\\mapname\\the_long_last_map\\\n";
  // TMPDIR is saved here and restored or unset afterwards, so later tests see the same
  // environment.
  const char* const tmpdir = std::getenv("TMPDIR");
  const std::string saved = tmpdir ? tmpdir : "";
  std::vector<std::string> lists;
  for (const char* folder : {static_cast<const char*>(nullptr), "/nonexistent/fragtally-no-such-folder"}) {
    if (folder) setenv("TMPDIR", folder, 1);  // no temporary file: every line stays in memory
    lists.push_back(Write(WriteList, log));
  }
  tmpdir ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");

  EXPECT_EQ(lists[0], lists[1]);
  const std::string& list = lists[0];
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), kGames);
  // The first line is already padded to the widths of "60000" and "the_long_last_map", which only
  // the last game brings.
  EXPECT_TRUE(list.starts_with("    1    1:00  -  tdm  m                  0\n")) << list.substr(0, 100);
  EXPECT_TRUE(list.ends_with("60000  100:00  -  ctf  the_long_last_map  0\n"));
}

// The outputs write games as text straight away; it must be the text the
// JSON library writes for the same object, byte for byte.
void ExpectTheLibrarysDump(const std::string& log, const Decoder& decode) {
  GameTables tables;
  AnalyzeLog(tables, log, static_cast<int64_t>(log.size()));
  // The bound is inclusive: with one game this builds and checks indexes 0, 1 and 2.
  for (int64_t g = 0; g <= tables.GameCount + 1; ++g) {
    const GameResults game = ComputeGameResults(tables, g);
    std::string text;
    // The log name holds a quote, so it must be escaped too, and ',' is used as the separator.
    AppendGameJson(text, game, "a\"b.log", decode, ',');
    // Compact output without ASCII escaping, with invalid UTF-8 replaced by U+FFFD instead of
    // throwing, is the form the hand-written text must match.
    ASSERT_EQ(text, GameToJson(game, "a\"b.log", decode, ',').dump(-1, ' ', false, Json::error_handler_t::replace))
        << "game " << g;
  }
}

TEST_F(ReportOf, GameTextIsTheLibrarysDump) {
  ExpectTheLibrarysDump(kWorkedExample, decode_);
  // Quotes, backslashes, control characters, DEL, letters of the code page,
  // and bytes it leaves undefined, which decode alike (U+FFFD): two such
  // weapons share one key.
  ExpectTheLibrarysDump(
      std::string("  0:00 InitGame: \\g_gametype\\x\"y\\gamename\\a\\b\x01\\mapname\\m\x7f\\\n") +
          "  0:01 J;0;1;\"Q\" \\ \x1f \xF8\xE1\n  0:02 J;0;2;\x81\x83\n" +
          "  0:03 K;0;2;a;V;0;1;a;A;gun\x81;1;MOD;head\n  0:04 K;0;2;a;V;0;1;a;A;gun\x83;1;MOD;head\n" +
          "  0:05 K;0;1;a;V;0;2;b;A;\t\b\f\r;1;MOD_HEAD_SHOT;x\n  0:06 ShutdownGame:\n",
      decode_);
}

// Runs the same byte-for-byte check on each real log, and is skipped when the logs folder is not
// there.
TEST_F(ReportOf, GameTextOfTheRealLogsIsTheLibrarysDump) {
  std::string why;
  const std::filesystem::path folder = fragtally::test::RealLogsFolder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  for (const fragtally::test::RealLog& log : fragtally::test::RealLogs()) {
    SCOPED_TRACE(log.file);
    const std::string text = fragtally::test::ReadFile(folder / log.file);
    ASSERT_FALSE(text.empty());
    ExpectTheLibrarysDump(text, decode_);
  }
}

}  // namespace
}  // namespace fragtally::report
