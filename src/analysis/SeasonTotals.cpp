#include "SeasonTotals.h"

#include <algorithm>
#include <tuple>

#include "TextHelpers.h"

namespace fragtally {

void SeasonTotals::Add(const GameResults& game) {
  for (const PlayerResult& p : game.players) {
    Sums& sums = byName_[decode_(p.last_name)];
    if (sums.lastGame != game.number) {
      ++sums.games;
      sums.lastGame = game.number;
    }
    sums.kills += p.kills;
    sums.deaths += p.deaths;
    sums.score += p.score;
    if (p.play_time) {
      sums.playTime += *p.play_time;
      sums.timedKills += p.kills;
    }
    sums.headshots += p.headshots;
    sums.teamKills += p.team_kills;
    for (const WeaponCount& w : p.weapons) sums.weapons[decode_(w.weapon)] += w.count;
  }
  for (const ResultEntry& w : game.winners) ++byName_[decode_(w.name)].wins;
  for (const ResultEntry& l : game.losers) ++byName_[decode_(l.name)].losses;
}

std::vector<PlayerTotals> SeasonTotals::Sorted() const {
  std::vector<PlayerTotals> rows;
  rows.reserve(byName_.size());
  for (const auto& [name, sums] : byName_) {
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
    // The map is in name order, so the first of the most used wins a tie.
    int64_t most = 0;
    for (const auto& [weapon, count] : sums.weapons) {
      if (count > most) {
        most = count;
        t.favourite_weapon = weapon;
      }
    }
    rows.push_back(std::move(t));
  }
  std::sort(rows.begin(), rows.end(), [](const PlayerTotals& a, const PlayerTotals& b) {
    return std::tie(b.score, b.kills, a.name) < std::tie(a.score, a.kills, b.name);
  });
  return rows;
}

}  // namespace fragtally
