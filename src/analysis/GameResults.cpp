/*
 * Turns one game of the tables into plain GameResults: names, times, a kill matrix, each slot's
 * kills and deaths by weapon, and the result lines. ComputeGameResults ranks the game's weapons by
 * name bytes, groups the cell tallies by attacker and victim pair with a counting sort, and then
 * walks them once to fill the matrix, the frag_weapons list and each attacker's kills by weapon
 * rank. Per-slot fields follow, read from the game's slots and name lists.
 */
#include "GameResults.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

}  // namespace

std::string_view GameTypeName(std::string_view code) {
  for (const auto& [c, name] : kGameTypeNames) {
    if (c == code) return name;
  }
  return {};
}

std::vector<WeaponCount> MostUsedFirst(std::vector<WeaponCount> weapons) {
  std::stable_sort(weapons.begin(), weapons.end(), [](const WeaponCount& a, const WeaponCount& b) {
    // Counts descend, and equal counts fall back to ascending weapon bytes: (mp40,5), (kar98,5),
    // (colt,9) become colt, kar98, mp40.
    return a.count != b.count ? a.count > b.count : a.weapon < b.weapon;
  });
  return weapons;
}

std::string_view LastNameOf(const Game& game, int s, std::string& scratch) {
  const NameList& used = game.Names(s);
  // last must index into names; an empty list, which a pass without tallies leaves, fails this
  // test and falls back to the slot's logged name.
  if (used.last < used.names.size()) return used.names[used.last];
  scratch = RemoveTags(game.Slot(s).PlayerName);
  return scratch;
}

GameResults ComputeGameResults(const GameTables& tables, int64_t g) {
  const Game& game = tables.game(g);
  GameResults r;
  r.number = g;
  r.number_in_log = g;
  r.games_in_log = tables.GameCount;
  // Kills counted without their victims fill no matrix: such a game reads
  // as one whose kills are not counted, rather than as one without kills.
  r.kills_tallied = game.KillsTallied && game.KillsByVictim;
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
  // An n by n matrix of zeros; slot s is row and column s-1.
  r.frags.assign(static_cast<size_t>(n), std::vector<int64_t>(static_cast<size_t>(n), 0));
  // The game's weapons in byte order of their names, so cells and kills
  // sort by a small number rather than by text.
  static const std::vector<CellTally> kNoCells;
  // Victim-less cells are left out entirely, since pairOf maps victim slot 0 outside the n*n
  // pairs.
  const std::vector<CellTally>& tallies = game.KillsByVictim ? game.CellTallies() : kNoCells;
  constexpr uint32_t kUnused = UINT32_MAX;
  // rankOf first marks each weapon met (0 serves as a seen flag), then after the sort holds the
  // weapon's place in name order; weapons the game never used keep kUnused.
  std::vector<uint32_t> rankOf(tables.WeaponCount(), kUnused);
  std::vector<WeaponId> weapons;
  for (const CellTally& cell : tallies) {
    if (rankOf[cell.weapon] == kUnused) {
      rankOf[cell.weapon] = 0;
      weapons.push_back(cell.weapon);
    }
  }
  std::sort(weapons.begin(), weapons.end(),
            [&](WeaponId a, WeaponId b) { return tables.WeaponName(a) < tables.WeaponName(b); });
  // For example, weapons met as thompson then colt get ranks colt 0 and thompson 1.
  for (size_t w = 0; w < weapons.size(); ++w) rankOf[weapons[w]] = static_cast<uint32_t>(w);
  struct RankedCell {
    uint16_t attacker, victim;
    uint32_t rank;
    int64_t count;
  };
  // By attacker, then victim (a counting sort on the pair: a game of many
  // kills has thousands of cells), then weapon within the pair.
  const size_t pairs = static_cast<size_t>(n) * static_cast<size_t>(n);
  auto pairOf = [n](const CellTally& cell) {
    // Slots are 1-based, so the pair index is (attacker-1)*n + (victim-1): with n=3, attacker 2
    // and victim 3 give 5.
    return static_cast<size_t>(cell.attacker - 1u) * static_cast<size_t>(n) + (cell.victim - 1u);
  };
  std::vector<uint32_t> start(pairs + 1, 0);
  // start[p+1] first counts the cells of pair p; the prefix sum below then makes start[p] the
  // first index of pair p's run in cells and start[pairs] the total.
  for (const CellTally& cell : tallies) ++start[pairOf(cell) + 1];
  for (size_t i = 0; i < pairs; ++i) start[i + 1] += start[i];
  std::vector<RankedCell> cells(tallies.size());
  {
    // A write cursor per pair, copied so that start keeps the run bounds for the sort that
    // follows.
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (const CellTally& cell : tallies) {
      cells[next[pairOf(cell)]++] = {cell.attacker, cell.victim, rankOf[cell.weapon], cell.count};
    }
  }
  // Only runs of two or more need sorting; afterwards cells, and therefore frag_weapons, run by
  // attacker, victim, then weapon bytes.
  for (size_t i = 0; i < pairs; ++i) {
    if (start[i + 1] - start[i] > 1) {
      std::sort(cells.begin() + start[i], cells.begin() + start[i + 1],
                [](const RankedCell& a, const RankedCell& b) { return a.rank < b.rank; });
    }
  }
  // Per attacker slot: kills by weapon rank.
  std::vector<std::vector<int64_t>> kills(static_cast<size_t>(n) + 1);
  r.frag_weapons.reserve(cells.size());
  for (const RankedCell& cell : cells) {
    r.frags[cell.attacker - 1u][cell.victim - 1u] += cell.count;
    std::vector<int64_t>& byWeapon = kills[cell.attacker];
    // A slot without kills keeps an empty vector; its first cell sizes it to every rank.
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
    p.names = game.Names(s).names;
    std::string scratch;
    // scratch lives only for this iteration; assigning the view to the string last_name copies it
    // first.
    p.last_name = LastNameOf(game, s, scratch);
    p.join_time = slot.JoinTime;
    p.quit_time = slot.QuitTime;
    p.play_time = SecondsBetween(slot.JoinTime, slot.QuitTime);
    // Kills are the row sum of the matrix, so they are 0 when the game has no victim cells.
    for (int64_t count : r.frags[static_cast<size_t>(s - 1)]) p.kills += count;
    p.deaths = slot.Deaths;
    const std::vector<int64_t>& byWeapon = kills[static_cast<size_t>(s)];
    for (size_t w = 0; w < byWeapon.size(); ++w) {
      if (byWeapon[w] != 0) p.weapons.push_back({tables.WeaponName(weapons[w]), byWeapon[w]});
    }
    for (const WeaponTally& t : slot.KilledBy) p.killed_by.push_back({tables.WeaponName(t.weapon), t.count});
    // KilledBy is in tally order; it is sorted by weapon bytes here.
    std::sort(p.killed_by.begin(), p.killed_by.end(),
              [](const WeaponCount& a, const WeaponCount& b) { return a.weapon < b.weapon; });
    // Headshots and team kills stay 0 when the kills were not tallied.
    if (r.kills_tallied) {
      p.headshots = slot.Headshots;
      p.team_kills = slot.TeamKills;
    }
    // Kills minus deaths: 12 kills and 15 deaths give -3.
    p.score = p.kills - p.deaths;
    // Kills per minute: 30 kills in 600 seconds give 3.0.
    if (p.play_time && *p.play_time != 0) {
      p.fpm = static_cast<double>(p.kills) / static_cast<double>(*p.play_time) * 60.0;
    }
    r.players.push_back(std::move(p));
  }

  // Result lines keep log order; names lose colour codes, teams stay as logged.
  for (const ResultLine& line : game.Winners) r.winners.push_back({line.team, RemoveTags(line.name)});
  for (const ResultLine& line : game.Losers) r.losers.push_back({line.team, RemoveTags(line.name)});
  return r;
}

}  // namespace fragtally
