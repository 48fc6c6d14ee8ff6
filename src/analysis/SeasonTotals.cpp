/*
 * Adds games up into one Sums per player, keyed by the decoded name. Each distinct byte string is
 * decoded once. A bytes index points into a decoded-name index, so different bytes that decode
 * alike share one Sums, and likewise one weapon number. Both Add overloads feed AddPlayer and
 * AddKills: one from computed results, the other straight from a tallied game's cell tallies.
 * Sorted turns the sums into ranked rows.
 */
#include "SeasonTotals.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "TextHelpers.h"

namespace fragtally {

namespace {

// Marks a tables' weapon id not yet numbered in the game being added; weaponOfId_ is returned to
// all kUnknown after each game.
constexpr uint32_t kUnknown = std::numeric_limits<uint32_t>::max();

}  // namespace

SeasonTotals::Sums& SeasonTotals::SumsOf(std::string_view bytes) {
  if (const auto known = byBytes_.find(bytes); known != byBytes_.end()) return sums_[known->second];
  // New bytes are decoded; if other bytes already decoded to this name, its index is reused, else
  // a new Sums opens at the end of sums_.
  const auto [at, added] = byName_.try_emplace(decode_(bytes), sums_.size());
  if (added) sums_.emplace_back();
  byBytes_.emplace(std::string(bytes), at->second);
  return sums_[at->second];
}

size_t SeasonTotals::WeaponOf(std::string_view bytes) {
  if (const auto known = weaponByBytes_.find(bytes); known != weaponByBytes_.end()) return known->second;
  std::string name = decode_(bytes);
  const auto [at, added] = weaponByName_.try_emplace(name, weaponNames_.size());
  if (added) weaponNames_.push_back(std::move(name));
  weaponByBytes_.emplace(std::string(bytes), at->second);
  return at->second;
}

void SeasonTotals::AddKills(Sums& sums, size_t weapon, int64_t count) {
  // Weapon numbers are shared by all players, so each player's vector grows only up to the highest
  // number it has used.
  if (sums.weapons.size() <= weapon) sums.weapons.resize(weapon + 1);
  sums.weapons[weapon] += count;
}

void SeasonTotals::AddPlayer(Sums& sums, int64_t number, const Numbers& p) {
  // A second slot of the same name in the same game finds lastGame already equal, so the game
  // counts once.
  if (sums.lastGame != number) {
    ++sums.games;
    sums.lastGame = number;
  }
  sums.kills += p.kills;
  sums.deaths += p.deaths;
  sums.score += p.score;
  // Only games with a known play time add to timedKills, so fpm divides kills by the time they
  // were made in.
  if (p.playTime) {
    sums.playTime += *p.playTime;
    sums.timedKills += p.kills;
  }
  sums.headshots += p.headshots;
  sums.teamKills += p.teamKills;
}

void SeasonTotals::Add(const GameResults& game) {
  for (const PlayerResult& p : game.players) {
    Sums& sums = SumsOf(p.last_name);
    AddPlayer(sums, game.number, {p.kills, p.deaths, p.score, p.play_time, p.headshots, p.team_kills});
    for (const WeaponCount& w : p.weapons) AddKills(sums, WeaponOf(w.weapon), w.count);
  }
  for (const ResultEntry& w : game.winners) ++SumsOf(w.name).wins;
  for (const ResultEntry& l : game.losers) ++SumsOf(l.name).losses;
}

void SeasonTotals::Add(const GameTables& tables, int64_t g, int64_t number) {
  const Game& game = tables.game(g);
  const int n = game.PlayerCount();
  // The game's weapons numbered in order of first kill, then its kills by
  // attacker slot and weapon: what ComputeGameResults sums from the same
  // cells, without the matrix.
  weaponOfId_.resize(tables.WeaponCount(), kUnknown);
  // First pass numbers weapons by first appearance among the cells: ids 7, 3, 7 give gameWeapons_
  // {7, 3}, weaponOfId_[7] = 0 and weaponOfId_[3] = 1.
  gameWeapons_.clear();
  for (const CellTally& cell : game.CellTallies()) {
    if (weaponOfId_[cell.weapon] == kUnknown) {
      weaponOfId_[cell.weapon] = static_cast<uint32_t>(gameWeapons_.size());
      gameWeapons_.push_back(cell.weapon);
    }
  }
  const size_t weapons = gameWeapons_.size();
  // One row per attacker slot 0..n, so slot s starts at s * weapons; row 0 takes cells whose
  // attacker is 0, which the slot loop never reads.
  slotKills_.assign(static_cast<size_t>(n + 1) * weapons, 0);
  for (const CellTally& cell : game.CellTallies()) {
    slotKills_[static_cast<size_t>(cell.attacker) * weapons + weaponOfId_[cell.weapon]] += cell.count;
  }
  for (WeaponId& id : gameWeapons_) {
    // The reset must come before id is overwritten, since it indexes by the tables' id; the id
    // then becomes the season's weapon number.
    weaponOfId_[id] = kUnknown;  // clean for the next game, of any tables
    id = static_cast<WeaponId>(WeaponOf(tables.WeaponName(id)));
  }
  std::string scratch;
  for (int s = 1; s <= n; ++s) {
    const PlayerSlot& slot = game.Slot(s);
    Sums& sums = SumsOf(LastNameOf(game, s, scratch));
    Numbers p;  // as ComputeGameResults counts them
    const int64_t* const byWeapon = slotKills_.data() + static_cast<size_t>(s) * weapons;
    for (size_t w = 0; w < weapons; ++w) {
      if (byWeapon[w] == 0) continue;
      p.kills += byWeapon[w];
      AddKills(sums, gameWeapons_[w], byWeapon[w]);
    }
    p.deaths = slot.Deaths;
    p.score = p.kills - slot.Deaths;
    p.playTime = SecondsBetween(slot.JoinTime, slot.QuitTime);
    p.headshots = slot.Headshots;
    p.teamKills = slot.TeamKills;
    AddPlayer(sums, number, p);
  }
  for (const ResultLine& w : game.Winners) ++SumsOf(RemoveTags(w.name)).wins;
  for (const ResultLine& l : game.Losers) ++SumsOf(RemoveTags(l.name)).losses;
}

std::vector<PlayerTotals> SeasonTotals::Sorted() const {
  std::vector<PlayerTotals> rows;
  rows.reserve(byName_.size());
  for (const auto& [name, index] : byName_) {
    const Sums& sums = sums_[index];
    PlayerTotals t;
    t.name = name;
    t.games = sums.games;
    t.kills = sums.kills;
    t.deaths = sums.deaths;
    t.score = sums.score;
    if (sums.deaths != 0) t.kills_per_death = static_cast<double>(sums.kills) / static_cast<double>(sums.deaths);
    t.play_time = sums.playTime;
    // The formula of a game's frags per minute, over the whole time played:
    // kills of games without a known play time would inflate it.
    if (sums.playTime > 0) {
      t.fpm = static_cast<double>(sums.timedKills) / static_cast<double>(sums.playTime) * 60.0;
    }
    t.headshots = sums.headshots;
    t.team_kills = sums.teamKills;
    t.wins = sums.wins;
    t.losses = sums.losses;
    // The most used; of those, the first by name.
    int64_t most = 0;
    for (size_t w = 0; w < sums.weapons.size(); ++w) {
      const int64_t count = sums.weapons[w];
      // count > 0 keeps zero counts from choosing a weapon; on a tie most is already positive, so
      // favourite_weapon is set before it is read.
      if (count > most || (count == most && count > 0 && weaponNames_[w] < *t.favourite_weapon)) {
        most = count;
        t.favourite_weapon = weaponNames_[w];
      }
    }
    rows.push_back(std::move(t));
  }
  std::sort(rows.begin(), rows.end(), [](const PlayerTotals& a, const PlayerTotals& b) {
    // Higher score first, then more kills, then names ascending: scores 10 and 10 with kills 12
    // and 15 put the 15-kill player first.
    return std::tie(b.score, b.kills, a.name) < std::tie(a.score, a.kills, b.name);
  });
  return rows;
}

}  // namespace fragtally
