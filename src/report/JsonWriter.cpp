#include <algorithm>
#include <charconv>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "OrderedPipeline.h"
#include "Utf8.h"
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

// The JSON of a game, written straight into a string: the same text as
// GameToJson(...) dumped, without building the tree first, which took
// nine tenths of the time of a --json report.
class GameJsonText {
 public:
  GameJsonText(std::string& out, const Decoder& decode) : out_(out), decode_(decode) {}

  void Game(const GameResults& game, const GameView& view, std::string_view logFileName) {
    out_ += "{\"number\":";
    Number(game.number);
    Key("log");
    String(logFileName);
    Key("game_name");
    Decoded(game.game_name);
    Key("game_type");
    Decoded(game.game_type);
    Key("game_type_name");
    String(game.game_type_name);
    Key("map");
    Decoded(game.map);
    Key("server_name");
    Decoded(game.server_name);
    Key("start_time");
    Decoded(game.start_time);
    Key("end_time");
    Decoded(game.end_time);
    Key("length");
    Optional(game.length);
    Key("player_count");
    Number(game.player_count);
    Key("players");
    out_ += '[';
    for (size_t i = 0; i < game.players.size(); ++i) {
      if (i > 0) out_ += ',';
      Player(game.players[i]);
    }
    out_ += ']';
    Key("winners");
    Results(game.winners);
    Key("losers");
    Results(game.losers);
    Key("frags");
    out_ += '[';
    for (size_t a = 0; a < game.frags.size(); ++a) {
      out_ += a > 0 ? ",[" : "[";
      for (size_t v = 0; v < game.frags[a].size(); ++v) {
        if (v > 0) out_ += ',';
        Number(game.frags[a][v]);
      }
      out_ += ']';
    }
    out_ += ']';
    Key("frag_weapons");
    out_ += '[';
    for (size_t i = 0; i < game.frag_weapons.size(); ++i) {
      const FragWeapon& f = game.frag_weapons[i];
      out_ += i > 0 ? ",{\"attacker\":" : "{\"attacker\":";
      Number(f.attacker);
      Key("victim");
      Number(f.victim);
      Key("weapon");
      Decoded(f.weapon);
      Key("count");
      Number(f.count);
      out_ += '}';
    }
    out_ += ']';
    Key("view");
    View(view);
    out_ += '}';
  }

 private:
  void Player(const PlayerResult& p) {
    out_ += "{\"slot\":";
    Number(p.slot);
    Key("id");
    Number(p.id);
    Key("name");
    Decoded(p.name);
    Key("display_name");
    Decoded(p.display_name);
    Key("names");
    out_ += '[';
    for (size_t i = 0; i < p.names.size(); ++i) {
      if (i > 0) out_ += ',';
      Decoded(p.names[i]);
    }
    out_ += ']';
    Key("join_time");
    Decoded(p.join_time);
    Key("quit_time");
    Decoded(p.quit_time);
    Key("play_time");
    Optional(p.play_time);
    Key("kills");
    Number(p.kills);
    Key("deaths");
    Number(p.deaths);
    Key("score");
    Number(p.score);
    Key("fpm");
    if (p.fpm) {
      out_ += Dump(Json(*p.fpm));  // doubles as the JSON library writes them
    } else {
      out_ += "null";
    }
    Key("weapons");
    Weapons(p.weapons);
    Key("killed_by");
    Weapons(p.killed_by);
    Key("headshots");
    Number(p.headshots);
    Key("team_kills");
    Number(p.team_kills);
    out_ += '}';
  }

  void Results(const std::vector<ResultEntry>& side) {
    out_ += '[';
    for (size_t i = 0; i < side.size(); ++i) {
      out_ += i > 0 ? ",{\"team\":" : "{\"team\":";
      Decoded(side[i].team);
      Key("name");
      Decoded(side[i].name);
      out_ += '}';
    }
    out_ += ']';
  }

  void View(const GameView& view) {
    out_ += "{\"game_info\":";
    Decoded(view.game_info);
    Key("players");
    String(view.players);
    Key("time");
    Decoded(view.time);
    Key("games");
    String(view.games);
    Key("rows");
    out_ += '[';
    if (view.show_table) {
      for (size_t i = 0; i < view.rows.size(); ++i) {
        const RowView& r = view.rows[i];
        out_ += i > 0 ? ",{\"name\":" : "{\"name\":";
        Decoded(r.name);
        Key("tooltip");
        Decoded(r.tooltip);
        Key("kills");
        String(r.kills);
        Key("deaths");
        String(r.deaths);
        Key("score");
        String(r.score);
        Key("score_colour");
        String(r.score_colour);
        Key("fpm");
        String(r.fpm);
        out_ += '}';
      }
    }
    out_ += "]}";
  }

  // {"weapon": count, ...}; two weapons whose bytes decode alike share a
  // key, at the place of the first, and their counts add up.
  void Weapons(const std::vector<WeaponCount>& weapons) {
    keys_.clear();
    counts_.clear();
    for (const WeaponCount& w : weapons) {
      scratch_.clear();
      decode_.AppendTo(scratch_, w.weapon);
      const auto known = std::find(keys_.begin(), keys_.end(), scratch_);
      if (known != keys_.end()) {
        counts_[static_cast<size_t>(known - keys_.begin())] += w.count;
      } else {
        keys_.push_back(scratch_);
        counts_.push_back(w.count);
      }
    }
    out_ += '{';
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (i > 0) out_ += ',';
      String(keys_[i]);
      out_ += ':';
      Number(counts_[i]);
    }
    out_ += '}';
  }

  void Key(std::string_view key) {
    out_ += ",\"";
    out_ += key;
    out_ += "\":";
  }

  void Number(int64_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out_.append(digits, static_cast<size_t>(end - digits));
  }

  void Optional(const std::optional<int64_t>& n) {
    if (n) {
      Number(*n);
    } else {
      out_ += "null";
    }
  }

  void Decoded(std::string_view bytes) {
    scratch_.clear();
    decode_.AppendTo(scratch_, bytes);
    String(scratch_);
  }

  // A string as the JSON library writes valid UTF-8 (what the decoder
  // gives): quote, backslash and control characters escaped, the rest as
  // it is. Anything else is left to the library.
  void String(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) {
      out_ += Dump(Json(std::string(utf8)));
      return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    size_t plain = 0;  // start of the run not yet copied
    for (size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      out_.append(utf8.data() + plain, i - plain);
      plain = i + 1;
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default:
          out_ += "\\u00";
          out_ += kHex[c >> 4];
          out_ += kHex[c & 15];
      }
    }
    out_.append(utf8.data() + plain, utf8.size() - plain);
    out_ += '"';
  }

  std::string& out_;
  const Decoder& decode_;
  std::string scratch_;
  std::vector<std::string> keys_;
  std::vector<int64_t> counts_;
};

}  // namespace

void AppendGameJson(std::string& out, const GameResults& game, std::string_view logFileName, const Decoder& decode,
                    char decimalSeparator) {
  GameJsonText(out, decode).Game(game, GameViewOf(game, decimalSeparator), logFileName);
}

Json GameToJson(const GameResults& game, std::string_view logFileName, const Decoder& decode, char decimalSeparator) {
  const GameView gameView = GameViewOf(game, decimalSeparator);
  Json players = Json::array();
  for (const PlayerResult& p : game.players) {
    Json player;
    player["slot"] = p.slot;
    player["id"] = p.id;
    player["name"] = decode(p.name);
    player["display_name"] = decode(p.display_name);
    Json names = Json::array();
    for (const std::string& n : p.names) names.push_back(decode(n));
    player["names"] = std::move(names);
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
  if (gameView.show_table) {
    for (const RowView& r : gameView.rows) {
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
  view["game_info"] = decode(gameView.game_info);
  view["players"] = gameView.players;
  view["time"] = decode(gameView.time);
  view["games"] = gameView.games;
  view["rows"] = std::move(rows);

  Json j;
  j["number"] = game.number;
  j["log"] = std::string(logFileName);
  j["game_name"] = decode(game.game_name);
  j["game_type"] = decode(game.game_type);
  j["game_type_name"] = std::string(game.game_type_name);
  j["map"] = decode(game.map);
  j["server_name"] = decode(game.server_name);
  j["start_time"] = decode(game.start_time);
  j["end_time"] = decode(game.end_time);
  j["length"] = OrNull(game.length);
  j["player_count"] = game.player_count;
  j["players"] = std::move(players);
  for (const auto& [key, side] : {std::pair{"winners", &game.winners}, std::pair{"losers", &game.losers}}) {
    Json list = Json::array();
    for (const ResultEntry& r : *side) list.push_back(Json{{"team", decode(r.team)}, {"name", decode(r.name)}});
    j[key] = std::move(list);
  }
  j["frags"] = game.frags;
  Json fragWeapons = Json::array();
  for (const FragWeapon& f : game.frag_weapons) {
    Json cell;
    cell["attacker"] = f.attacker;
    cell["victim"] = f.victim;
    cell["weapon"] = decode(f.weapon);
    cell["count"] = f.count;
    fragWeapons.push_back(std::move(cell));
  }
  j["frag_weapons"] = std::move(fragWeapons);
  j["view"] = std::move(view);
  return j;
}

namespace {

// Formats games 1..count with format(g, text), a batch of games at a time
// on every core, and writes the texts in order. Computing a game's results
// only reads the tables, so games are formatted side by side; at most a
// few batches wait to be written, so memory stays small.
void WriteGamesInOrder(std::ostream& out, int64_t count, const std::function<void(int64_t, std::string&)>& format) {
  constexpr int64_t kBatch = 16;
  const int64_t batches = (count + kBatch - 1) / kBatch;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  auto formatBatch = [&](int64_t b, std::string& text) {
    text.clear();
    // A batch's text is about a megabyte for a big log: reserving that
    // saves growing it a byte at a time, and copying it on each doubling.
    text.reserve(size_t{1} << 20);
    for (int64_t g = b * kBatch + 1; g <= std::min(count, (b + 1) * kBatch); ++g) format(g, text);
  };
  if (threads == 1 || batches <= 1) {
    std::string text;
    for (int64_t b = 0; b < batches; ++b) {
      formatBatch(b, text);
      out << text;
    }
    return;
  }

  // At most two batches per thread wait to be written.
  const auto window = static_cast<int64_t>(2 * threads);
  OrderedPipeline<std::string> pipeline(threads);
  int64_t submitted = 0;
  for (int64_t b = 0; b < batches; ++b) {
    for (; submitted < batches && submitted < b + window; ++submitted) {
      pipeline.Submit([&formatBatch, batch = submitted] {
        std::string text;
        formatBatch(batch, text);
        return text;
      });
    }
    out << *pipeline.TakeOldest();
  }
}

}  // namespace

namespace {

// Games first..last; game_count is the log's count also when one game is
// written.
void WriteGames(std::ostream& out, const ReportContext& ctx, int64_t first, int64_t last) {
  const int64_t count = ctx.GameCount();
  const int64_t written = last >= first ? last - first + 1 : 0;
  // "log" is the first log's name, as with one log; a season lists them all.
  out << "{\"log\":" << Dump(Json(std::string(ctx.logs.front().fileName)));
  if (ctx.logs.size() > 1) {
    Json logs = Json::array();
    for (const ReportLog& log : ctx.logs) logs.push_back(std::string(log.fileName));
    out << ",\"logs\":" << Dump(logs);
  }
  out << ",\"game_count\":" << count << ",\"games\":[";
  WriteGamesInOrder(out, written, [&](int64_t i, std::string& text) {
    const int64_t g = first + i - 1;
    const GameResults game = ctx.Results(g);
    text += i == 1 ? "\n" : ",\n";
    AppendGameJson(text, game, ctx.LogFileName(g), ctx.decode, ctx.decimalSeparator);
  });
  out << (written > 0 ? "\n]}\n" : "]}\n");
}

}  // namespace

void WriteJson(std::ostream& out, const ReportContext& ctx) { WriteGames(out, ctx, 1, ctx.GameCount()); }

void WriteJson(std::ostream& out, const ReportContext& ctx, int64_t only) { WriteGames(out, ctx, only, only); }

void WriteJsonLine(std::ostream& out, const ReportContext& ctx, int64_t g) {
  const GameResults game = ctx.Results(g);
  std::string text;
  AppendGameJson(text, game, ctx.LogFileName(g), ctx.decode, ctx.decimalSeparator);
  text += '\n';
  out << text;
}

}  // namespace fragtally::report
