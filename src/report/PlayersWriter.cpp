/*
 * Writes each player's season totals as an aligned text table or as JSON with one object per line.
 * A PlayersSink takes games through Game or AddGame, adds each to its SeasonTotals, and writes
 * nothing until End. End hands totals_.Sorted() to one of the two writers. Either writer can also
 * be called directly with a list of totals.
 */
#include <algorithm>
#include <array>
#include <string>

#include "TextHelpers.h"
#include "TextLayout.h"
#include "Writers.h"

namespace fragtally::report {

namespace {

using Json = nlohmann::ordered_json;

// The column order must match kHeaders, kAlign and the cell order in WritePlayersText, because
// kColumns sets the size of all three.
enum Column {
  kName,
  kGames,
  kKills,
  kDeaths,
  kScore,
  kKpd,
  kPlayTime,
  kFpm,
  kHeadshots,
  kTeamKills,
  kWins,
  kLosses,
  kWeapon,
  kColumns
};
constexpr std::array<const char*, kColumns> kHeaders = {
    "Name",      "Games",      "Kills", "Deaths", "Score",           "K/D", "Play time", "F/min.",
    "Headshots", "Team kills", "Wins",  "Losses", "Favourite weapon"};
// The name and the weapon are words; the rest are numbers.
constexpr std::array<Align, kColumns> kAlign = {
    Align::kLeft,  Align::kRight, Align::kRight, Align::kRight, Align::kRight, Align::kRight, Align::kRight,
    Align::kRight, Align::kRight, Align::kRight, Align::kRight, Align::kRight, Align::kLeft};

class PlayersSink : public GameSink {
 public:
  PlayersSink(std::ostream& out, const Decoder& decode, bool json, char separator)
      : out_(out), totals_(decode), json_(json), separator_(separator) {}

  void Game(const GameResults& game, std::string_view) override { totals_.Add(game); }
  // This always returns true, so adding a game through this sink never fails.
  bool AddGame(const GameTables& tables, int64_t g, int64_t number) override {
    totals_.Add(tables, g, number);
    return true;
  }
  // The output is written only here, after the last game has been added.
  void End(int64_t) override {
    if (json_) {
      WritePlayersJson(out_, totals_.Sorted());
    } else {
      WritePlayersText(out_, totals_.Sorted(), separator_);
    }
  }

 private:
  std::ostream& out_;
  SeasonTotals totals_;
  bool json_;
  char separator_;
};

}  // namespace

void WritePlayersText(std::ostream& out, const std::vector<PlayerTotals>& players, char separator) {
  // An empty list prints a sentence instead of a table that would hold only the header.
  if (players.empty()) {
    out << "No players in log.\n";
    return;
  }
  PaddedTable<kColumns> table(kAlign);
  // Room is reserved for the header row plus one row per player.
  table.Reserve(players.size() + 1);
  table.Add(HeaderRow(kHeaders));
  for (const PlayerTotals& p : players) {
    const TotalsTexts texts = TextsOf(p, separator);
    table.Add({Printable(p.name), std::to_string(p.games), std::to_string(p.kills), std::to_string(p.deaths),
               texts.score, texts.kills_per_death, texts.play_time, texts.fpm, std::to_string(p.headshots),
               std::to_string(p.team_kills), std::to_string(p.wins), std::to_string(p.losses),
               Printable(texts.favourite_weapon)});
  }
  // The table is built in one string and written to the stream in a single step.
  std::string text;
  table.AppendTo(text);
  out << text;
}

void WritePlayersJson(std::ostream& out, const std::vector<PlayerTotals>& players) {
  // One player per line: readable, and still one JSON text.
  std::string text = "{\"players\":[";
  bool first = true;
  for (const PlayerTotals& p : players) {
    Json player;
    player["name"] = p.name;
    player["games"] = p.games;
    player["kills"] = p.kills;
    player["deaths"] = p.deaths;
    player["score"] = p.score;
    player["play_time"] = p.play_time;
    // Fpm and favourite weapon may be absent. They are written as null rather than left out, so
    // every object has the same keys.
    player["fpm"] = p.fpm ? Json(*p.fpm) : Json(nullptr);
    player["headshots"] = p.headshots;
    player["team_kills"] = p.team_kills;
    player["wins"] = p.wins;
    player["losses"] = p.losses;
    player["favourite_weapon"] = p.favourite_weapon ? Json(*p.favourite_weapon) : Json(nullptr);
    text += first ? "\n" : ",\n";
    first = false;
    // Indent -1 puts each object on one line. ensure_ascii false keeps UTF-8 as it is. The replace
    // handler writes U+FFFD for invalid bytes instead of throwing.
    text += player.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // No players gives {"players":[]}. With two players the output is the opening line, one object
  // on each of the next two lines, then "]}" on a line of its own.
  text += players.empty() ? "]}\n" : "\n]}\n";
  out << text;
}

std::unique_ptr<GameSink> MakePlayersSink(std::ostream& out, const Decoder& decode, bool json, char separator) {
  return std::make_unique<PlayersSink>(out, decode, json, separator);
}

}  // namespace fragtally::report
