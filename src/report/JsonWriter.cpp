#include <string>

#include "Writers.h"

namespace fragtally::report {

namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

std::string Dump(const Json& j) {
  // Decoded texts are valid UTF-8; the file name from the command line may
  // not be, and must not end the report.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Json GameToJson(const GameResults& game, const Decoder& decode) {
  Json players = Json::array();
  for (const PlayerResult& p : game.players) {
    Json player;
    player["slot"] = p.slot;
    player["id"] = p.id;
    player["name"] = decode(p.name);
    player["display_name"] = decode(p.display_name);
    player["join_time"] = decode(p.join_time);
    player["quit_time"] = decode(p.quit_time);
    player["play_time"] = OrNull(p.play_time);
    player["kills"] = p.kills;
    player["deaths"] = p.deaths;
    player["score"] = p.score;
    player["fpm"] = OrNull(p.fpm);
    players.push_back(std::move(player));
  }

  Json rows = Json::array();
  if (game.view.show_table) {
    for (const RowView& r : game.view.rows) {
      Json row;
      row["name"] = decode(r.name);
      row["tooltip"] = decode(r.tooltip);
      row["kills"] = r.kills;
      row["deaths"] = r.deaths;
      row["score"] = r.score;
      row["score_colour"] = r.score_colour;
      row["fpm"] = r.fpm;
      rows.push_back(std::move(row));
    }
  }

  Json view;
  view["game_info"] = decode(game.view.game_info);
  view["players"] = game.view.players;
  view["time"] = decode(game.view.time);
  view["games"] = game.view.games;
  view["rows"] = std::move(rows);

  Json j;
  j["number"] = game.number;
  j["game_name"] = decode(game.game_name);
  j["game_type"] = decode(game.game_type);
  j["game_type_name"] = std::string(game.game_type_name);
  j["map"] = decode(game.map);
  j["start_time"] = decode(game.start_time);
  j["end_time"] = decode(game.end_time);
  j["length"] = OrNull(game.length);
  j["player_count"] = game.player_count;
  j["players"] = std::move(players);
  j["frags"] = game.frags;
  j["view"] = std::move(view);
  return j;
}

void WriteJson(std::ostream& out, const ReportContext& ctx) {
  const int64_t count = ctx.tables.GameCount;
  out << "{\"log\":" << Dump(Json(std::string(ctx.logFileName)))
      << ",\"game_count\":" << count << ",\"games\":[";
  for (int64_t g = 1; g <= count; ++g) {
    GameResults game =
        ComputeGameResults(ctx.tables, g, ctx.logFileName, ctx.decimalSeparator);
    out << (g == 1 ? "\n" : ",\n") << Dump(GameToJson(game, ctx.decode));
  }
  out << (count > 0 ? "\n]}\n" : "]}\n");
}

}  // namespace fragtally::report
