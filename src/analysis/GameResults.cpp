#include "GameResults.h"

#include <algorithm>
#include <array>
#include <tuple>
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

std::string CountText(int64_t n) { return n == 0 ? std::string() : std::to_string(n); }

// "Winner: allies (forcie, Vandal)" for a team, "Winner: Vandal" without
// teams; each team once, in the order the log names it.
std::string ResultText(const std::vector<ResultEntry>& winners) {
  if (winners.empty()) return {};
  std::vector<std::pair<std::string, std::vector<std::string>>> byTeam;
  for (const ResultEntry& w : winners) {
    auto at = std::find_if(byTeam.begin(), byTeam.end(), [&](const auto& t) { return t.first == w.team; });
    if (at == byTeam.end()) at = byTeam.insert(byTeam.end(), {w.team, {}});
    at->second.push_back(w.name);
  }
  std::string text = "Winner: ";
  for (size_t t = 0; t < byTeam.size(); ++t) {
    if (t > 0) text += "; ";
    std::string names;
    for (const std::string& name : byTeam[t].second) names += (names.empty() ? "" : ", ") + name;
    text += byTeam[t].first.empty() ? names : byTeam[t].first + " (" + names + ")";
  }
  return text;
}

}  // namespace

std::string_view GameTypeName(std::string_view code) {
  for (const auto& [c, name] : kGameTypeNames) {
    if (c == code) return name;
  }
  return {};
}

RowView PlayerRowTexts(const PlayerResult& p, char decimalSeparator) {
  RowView row;
  row.name = " " + FormatNum(p.slot, NumPattern::TwoDigits) + " " + p.display_name;
  row.tooltip =
      TimeStampText(p.join_time) + " ~ " + TimeStampText(p.quit_time) + " (" + DurationText(p.play_time) + ")";
  for (const std::string& other : p.names) {
    if (other == p.display_name) continue;
    row.also_played_as += row.also_played_as.empty() ? "Also played as: " : ", ";
    row.also_played_as += other;
  }
  row.kills = CountText(p.kills);
  row.deaths = CountText(p.deaths);
  row.score = p.score == 0 ? "0" : FormatNum(static_cast<double>(p.score), NumPattern::SignedWhole);
  row.score_colour = p.score > 0 ? kScoreColourPositive : p.score < 0 ? kScoreColourNegative : kScoreColourZero;
  if (!p.play_time) {
    row.fpm.clear();
  } else if (*p.play_time == 0) {
    row.fpm = "0,00";  // as the table has always written it, whatever the locale
  } else {
    row.fpm = FormatNum(*p.fpm, NumPattern::TwoDecimals, decimalSeparator);
  }
  return row;
}

std::string NameToolTip(const RowView& row) {
  return row.also_played_as.empty() ? row.tooltip : row.tooltip + "\n" + row.also_played_as;
}

std::vector<WeaponCount> MostUsedFirst(std::vector<WeaponCount> weapons) {
  std::stable_sort(weapons.begin(), weapons.end(), [](const WeaponCount& a, const WeaponCount& b) {
    return a.count != b.count ? a.count > b.count : a.weapon < b.weapon;
  });
  return weapons;
}

GameResults ComputeGameResults(const GameTables& tables, int64_t g, char decimalSeparator) {
  const Game& game = tables.game(g);
  GameResults r;
  r.number = g;
  r.kills_tallied = game.KillsTallied;
  r.game_name = game.GameName;
  r.game_type = game.GameType;
  r.game_type_name = GameTypeName(game.GameType);
  r.map = game.MapName;
  r.server_name = RemoveTags(game.ServerName);
  r.start_time = game.StartTime;
  r.end_time = game.EndTime;
  r.length = SecondsBetween(game.StartTime, game.EndTime);
  const int n = game.PlayerCount();
  r.player_count = n;

  r.players.reserve(static_cast<size_t>(n));
  r.frags.assign(static_cast<size_t>(n), std::vector<int64_t>(static_cast<size_t>(n), 0));
  // The game's weapons in byte order of their names, so cells and kills
  // sort by a small number rather than by text.
  std::vector<WeaponId> weapons;
  for (const CellTally& cell : game.CellTallies()) weapons.push_back(cell.weapon);
  std::sort(weapons.begin(), weapons.end());
  weapons.erase(std::unique(weapons.begin(), weapons.end()), weapons.end());
  std::sort(weapons.begin(), weapons.end(),
            [&](WeaponId a, WeaponId b) { return tables.WeaponName(a) < tables.WeaponName(b); });
  // A game uses a handful of weapons: a scan of their numbers is quickest.
  auto rank = [&](WeaponId w) {
    return static_cast<size_t>(std::find(weapons.begin(), weapons.end(), w) - weapons.begin());
  };
  struct RankedCell {
    uint16_t attacker, victim;
    uint32_t rank;
    int64_t count;
  };
  std::vector<RankedCell> cells;
  cells.reserve(game.CellTallies().size());
  for (const CellTally& cell : game.CellTallies()) {
    cells.push_back({cell.attacker, cell.victim, static_cast<uint32_t>(rank(cell.weapon)), cell.count});
  }
  std::sort(cells.begin(), cells.end(), [](const RankedCell& a, const RankedCell& b) {
    return std::tie(a.attacker, a.victim, a.rank) < std::tie(b.attacker, b.victim, b.rank);
  });
  // Per attacker slot: kills by weapon rank.
  std::vector<std::vector<int64_t>> kills(static_cast<size_t>(n) + 1);
  r.frag_weapons.reserve(cells.size());
  for (const RankedCell& cell : cells) {
    r.frags[cell.attacker - 1u][cell.victim - 1u] += cell.count;
    std::vector<int64_t>& byWeapon = kills[cell.attacker];
    if (byWeapon.empty()) byWeapon.resize(weapons.size());
    byWeapon[cell.rank] += cell.count;
    r.frag_weapons.push_back({cell.attacker, cell.victim, tables.WeaponName(weapons[cell.rank]), cell.count});
  }
  for (int s = 1; s <= n; ++s) {
    const PlayerSlot& slot = game.Slot(s);
    PlayerResult p;
    p.slot = s;
    p.id = slot.SlotId;
    p.name = slot.PlayerName;
    p.display_name = RemoveTags(slot.PlayerName);
    const NameList& used = game.Names(s);
    p.names = used.names;
    p.last_name = used.last < used.names.size() ? used.names[used.last] : p.display_name;
    p.join_time = slot.JoinTime;
    p.quit_time = slot.QuitTime;
    p.play_time = SecondsBetween(slot.JoinTime, slot.QuitTime);
    for (int64_t count : r.frags[static_cast<size_t>(s - 1)]) p.kills += count;
    p.deaths = slot.Deaths;
    const std::vector<int64_t>& byWeapon = kills[static_cast<size_t>(s)];
    for (size_t w = 0; w < byWeapon.size(); ++w) {
      if (byWeapon[w] != 0) p.weapons.push_back({tables.WeaponName(weapons[w]), byWeapon[w]});
    }
    for (const WeaponTally& t : slot.KilledBy) p.killed_by.push_back({tables.WeaponName(t.weapon), t.count});
    std::sort(p.killed_by.begin(), p.killed_by.end(),
              [](const WeaponCount& a, const WeaponCount& b) { return a.weapon < b.weapon; });
    p.headshots = slot.Headshots;
    p.team_kills = slot.TeamKills;
    p.score = p.kills - p.deaths;
    if (p.play_time && *p.play_time != 0) {
      p.fpm = static_cast<double>(p.kills) / static_cast<double>(*p.play_time) * 60.0;
    }
    r.players.push_back(std::move(p));
  }

  GameView& view = r.view;
  view.game_info = "GAME: " + game.GameName + " (" + std::string(r.game_type_name) + ")";
  view.map_name = game.MapName;
  if (n == 0) {
    view.players = "No players...";
  } else if (n > kTableRows) {
    view.players = "Too many players... (" + std::to_string(n) + ">32)";
  } else {
    view.players = std::to_string(n);
  }
  view.time = DurationText(r.length) + " (" + TimeStampText(game.StartTime) + "~" + TimeStampText(game.EndTime) + ")";
  for (const ResultLine& line : game.Winners) r.winners.push_back({line.team, RemoveTags(line.name)});
  for (const ResultLine& line : game.Losers) r.losers.push_back({line.team, RemoveTags(line.name)});
  view.result = ResultText(r.winners);
  view.games = "Games in log: " + std::to_string(g) + "/" + std::to_string(tables.GameCount);
  view.show_previous = g > 1;
  view.show_next = g < tables.GameCount;
  view.show_table = n >= 1 && n <= kTableRows;
  if (!view.show_table) return r;

  view.rows.reserve(static_cast<size_t>(n));
  for (const PlayerResult& p : r.players) {
    RowView row = PlayerRowTexts(p, decimalSeparator);
    row.cells.resize(kTableRows);
    const std::vector<int64_t>& counts = r.frags[static_cast<size_t>(p.slot - 1)];
    for (int v = 1; v <= n; ++v) row.cells[static_cast<size_t>(v - 1)] = CountText(counts[static_cast<size_t>(v - 1)]);
    view.rows.push_back(std::move(row));
  }
  return r;
}

}  // namespace fragtally
