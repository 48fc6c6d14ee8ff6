#include <map>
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

// {"weapon": count, ...} in weapon byte order. Two weapons whose bytes
// decode alike would share a key; their counts add up.
Json WeaponsObject(const std::vector<WeaponCount>& weapons, const Decoder& decode) {
  Json object = Json::object();
  for (const WeaponCount& w : weapons) {
    Json& slot = object[decode(w.weapon)];
    slot = (slot.is_null() ? 0 : slot.get<int64_t>()) + w.count;
  }
  return object;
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
    player["weapons"] = WeaponsObject(p.weapons, decode);
    player["killed_by"] = WeaponsObject(p.killed_by, decode);
    player["headshots"] = p.headshots;
    player["team_kills"] = p.team_kills;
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
  j["frag_weapons"] = nullptr;  // written as text by GameJson: there are hundreds per game
  j["view"] = std::move(view);
  return j;
}

std::string GameJson(const GameResults& game, const Decoder& decode) {
  const Json j = GameToJson(game, decode);
  std::string text = "{";
  for (const auto& [key, value] : j.items()) {
    if (text.size() > 1) text += ',';
    text += Dump(Json(key));
    text += ':';
    if (key != "frag_weapons") {
      text += Dump(value);
      continue;
    }
    // Each weapon's escaped name once, however many cells it appears in.
    std::map<std::string_view, std::string> names;
    text += '[';
    for (const FragWeapon& f : game.frag_weapons) {
      std::string& name = names[f.weapon];
      if (name.empty()) name = Dump(Json(decode(f.weapon)));
      if (text.back() != '[') text += ',';
      text += "{\"attacker\":";
      text += std::to_string(f.attacker);
      text += ",\"victim\":";
      text += std::to_string(f.victim);
      text += ",\"weapon\":";
      text += name;
      text += ",\"count\":";
      text += std::to_string(f.count);
      text += '}';
    }
    text += ']';
  }
  text += '}';
  return text;
}

namespace {

void WriteGames(std::ostream& out, const ReportContext& ctx, int64_t first, int64_t last) {
  const int64_t count = ctx.tables.GameCount;
  out << "{\"log\":" << Dump(Json(std::string(ctx.logFileName)))
      << ",\"game_count\":" << count << ",\"games\":[";
  for (int64_t g = first; g <= last; ++g) {
    GameResults game =
        ComputeGameResults(ctx.tables, g, ctx.logFileName, ctx.decimalSeparator);
    out << (g == first ? "\n" : ",\n") << GameJson(game, ctx.decode);
  }
  out << (last >= first ? "\n]}\n" : "]}\n");
}

}  // namespace

void WriteJson(std::ostream& out, const ReportContext& ctx) { WriteGames(out, ctx, 1, ctx.tables.GameCount); }

void WriteJson(std::ostream& out, const ReportContext& ctx, int64_t only) { WriteGames(out, ctx, only, only); }

void WriteJsonLine(std::ostream& out, const ReportContext& ctx, int64_t g) {
  const GameResults game = ComputeGameResults(ctx.tables, g, ctx.logFileName, ctx.decimalSeparator);
  out << GameJson(game, ctx.decode) << '\n';
}

}  // namespace fragtally::report
