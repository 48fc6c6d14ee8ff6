#include "GameResults.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "TextHelpers.h"

namespace fragtally {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kGameTypeNames{{
    {"bel", "Behind Enemy Lines"},
    {"dm", "Deathmatch"},
    {"re", "Retrieval"},
    {"sd", "Search and Destroy"},
    {"tdm", "Team Deathmatch"},
    {"hq", "HeadQuarters"},
    {"dom", "Domination"},
    {"bas", "Base Assault"},
    {"ctf", "Capture the Flag"},
}};

// Shown where a duration cannot be computed: a game the log never closes,
// or a slot opened by a kill line, has no time stamp to count from.
constexpr const char* kUnknownDuration = "--:--:--";

std::string DurationText(const std::optional<int64_t>& seconds) {
  return seconds ? Sec2Time(*seconds) : kUnknownDuration;
}

// Joins texts by appending; GCC 12 warns falsely (-Wrestrict) on chains of
// "literal" + std::string at -O2.
std::string Concat(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (std::string_view part : parts) text += part;
  return text;
}

std::string CountText(int64_t n) { return n == 0 ? std::string() : std::to_string(n); }

}  // namespace

std::string_view GameTypeName(std::string_view code) {
  for (const auto& [c, name] : kGameTypeNames) {
    if (c == code) return name;
  }
  return {};
}

RowView PlayerRowTexts(const PlayerResult& p, char decimalSeparator) {
  RowView row;
  row.name = Concat({" ", FormatNum(p.slot, NumPattern::TwoDigits), " ", p.display_name});
  row.tooltip = Concat({p.join_time, " ~ ", p.quit_time, " (", DurationText(p.play_time), ")"});
  row.kills = CountText(p.kills);
  row.deaths = CountText(p.deaths);
  row.score = p.score == 0 ? "0" : FormatNum(static_cast<double>(p.score), NumPattern::SignedWhole);
  row.score_colour = p.score > 0   ? kScoreColourPositive
                     : p.score < 0 ? kScoreColourNegative
                                   : kScoreColourZero;
  if (!p.play_time) {
    row.fpm.clear();
  } else if (*p.play_time == 0) {
    row.fpm = "0,00";  // as the table has always written it, whatever the locale
  } else {
    row.fpm = FormatNum(*p.fpm, NumPattern::TwoDecimals, decimalSeparator);
  }
  return row;
}

GameResults ComputeGameResults(GameTables& tables, int64_t g, std::string_view logFileName,
                               char decimalSeparator) {
  const Game& game = std::as_const(tables).game(g);
  GameResults r;
  r.number = g;
  r.game_name = game.GameName;
  r.game_type = game.GameType;
  r.game_type_name = GameTypeName(game.GameType);
  r.map = game.MapName;
  r.start_time = game.StartTime;
  r.end_time = game.EndTime;
  r.length = SecondsBetween(game.StartTime, game.EndTime);
  if (g >= 0 && g <= tables.GameCount) tables.game(g).GameLength = r.length;
  const int n = game.PlayerCount();
  r.player_count = n;

  r.players.reserve(static_cast<size_t>(n));
  r.frags.assign(static_cast<size_t>(n), std::vector<int64_t>(static_cast<size_t>(n), 0));
  for (int s = 1; s <= n; ++s) {
    const PlayerSlot& slot = game.Slot(s);
    PlayerResult p;
    p.slot = s;
    p.id = slot.SlotId;
    p.name = slot.PlayerName;
    p.display_name = RemoveTags(slot.PlayerName);
    p.join_time = slot.JoinTime;
    p.quit_time = slot.QuitTime;
    p.play_time = SecondsBetween(slot.JoinTime, slot.QuitTime);
    for (int v = 1; v <= n; ++v) {
      const int64_t count = game.Frags(s, v);
      r.frags[static_cast<size_t>(s - 1)][static_cast<size_t>(v - 1)] = count;
      if (v != s) p.kills += count;  // a count against oneself is shown, never added
    }
    p.deaths = slot.Deaths;
    p.score = p.kills - p.deaths;
    if (p.play_time && *p.play_time != 0) {
      p.fpm = static_cast<double>(p.kills) / static_cast<double>(*p.play_time) * 60.0;
    }
    r.players.push_back(std::move(p));
  }

  GameView& view = r.view;
  view.log_file = logFileName;
  view.game_info = Concat({"GAME: ", game.GameName, " (", r.game_type_name, ")"});
  view.map_name = game.MapName;
  if (n == 0) {
    view.players = "No players...";
  } else if (n > kTableRows) {
    view.players = Concat({"Too many players... (", std::to_string(n), ">32)"});
  } else {
    view.players = std::to_string(n);
  }
  view.time = Concat({DurationText(r.length), " (", game.StartTime, "~", game.EndTime, ")"});
  view.games = Concat({"Games in log: ", std::to_string(g), "/", std::to_string(tables.GameCount)});
  view.show_previous = g > 1;
  view.show_next = g < tables.GameCount;
  view.show_table = n >= 1 && n <= kTableRows;
  if (!view.show_table) return r;

  view.rows.reserve(static_cast<size_t>(n));
  for (const PlayerResult& p : r.players) {
    RowView row = PlayerRowTexts(p, decimalSeparator);
    row.cells.resize(kTableRows);
    for (int v = 1; v <= n; ++v) {
      row.cells[static_cast<size_t>(v - 1)] = CountText(game.Frags(p.slot, v));
    }
    view.rows.push_back(std::move(row));
  }
  return r;
}

}  // namespace fragtally
