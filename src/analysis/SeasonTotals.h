#pragma once

// Season totals: each player's results added up over the games of a season,
// by the last name a slot used in its game (colour codes removed), so a
// player who joins under a default name and renames counts under the name
// chosen. A player who comes back under the same name is one player; two
// slots of one name in a game add up, and the game counts once. Wins and
// losses count by the names of the result lines. Every number added is a
// number of the games' results. The report's player table and site and the
// window's players window all add up games here.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "GameResults.h"
#include "GameTables.h"
#include "TextDecoder.h"

namespace fragtally {

struct PlayerTotals {
  std::string name;  // display name, decoded (UTF-8)
  int64_t games = 0;
  int64_t kills = 0;
  int64_t deaths = 0;
  int64_t score = 0;
  std::optional<double> kills_per_death;  // none without deaths
  // Seconds played in the games whose play time is known.
  int64_t play_time = 0;
  // Kills of those games over play_time; none when that is not positive.
  std::optional<double> fpm;
  int64_t headshots = 0;
  int64_t team_kills = 0;
  int64_t wins = 0;
  int64_t losses = 0;
  // The weapon with the most kills, ties by name; none without kills.
  std::optional<std::string> favourite_weapon;
};

class SeasonTotals {
 public:
  explicit SeasonTotals(const Decoder& decode) : decode_(decode) {}

  // Adds a game; each game once.
  void Add(const GameResults& game);
  // Adds game g of the tables (tallied) as number, the same numbers as
  // Add(ComputeGameResults(tables, g)) with number set, without building
  // the game's matrix and texts: for an output that only adds games up.
  void Add(const GameTables& tables, int64_t g, int64_t number);

  // By score, then kills (both highest first), then name.
  std::vector<PlayerTotals> Sorted() const;

 private:
  struct Sums {
    int64_t games = 0;
    int64_t lastGame = 0;  // the game counted last, so a game counts once
    int64_t kills = 0;
    int64_t deaths = 0;
    int64_t score = 0;
    int64_t playTime = 0;
    int64_t timedKills = 0;  // kills of the games whose play time is known
    int64_t headshots = 0;
    int64_t teamKills = 0;
    int64_t wins = 0;
    int64_t losses = 0;
    std::vector<int64_t> weapons;  // kills by weapon number (weaponNames_)
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using RawIndex = std::unordered_map<std::string, size_t, Hash, std::equal_to<>>;

  // The sums of the player whose name reads as bytes (colour codes
  // removed) decode to; each name's bytes are decoded once.
  Sums& SumsOf(std::string_view bytes);
  // The number of the weapon whose name is bytes, decoded.
  size_t WeaponOf(std::string_view bytes);
  static void AddKills(Sums& sums, size_t weapon, int64_t count);
  // A player's numbers in a game, as its PlayerResult has them, weapons aside.
  struct Numbers {
    int64_t kills = 0;
    int64_t deaths = 0;
    int64_t score = 0;
    std::optional<int64_t> playTime;
    int64_t headshots = 0;
    int64_t teamKills = 0;
  };
  static void AddPlayer(Sums& sums, int64_t number, const Numbers& p);

  const Decoder& decode_;
  std::vector<Sums> sums_;
  // Names decoded, so names that read alike are one player.
  std::map<std::string, size_t> byName_;
  RawIndex byBytes_;                      // name bytes -> sums_
  std::vector<std::string> weaponNames_;  // decoded
  std::map<std::string, size_t> weaponByName_;
  RawIndex weaponByBytes_;
  // For the game being added, kept for their room: kills by slot and
  // weapon, the tables' weapon ids numbered in the game (all unknown
  // between games), and the game's weapons.
  std::vector<int64_t> slotKills_;
  std::vector<uint32_t> weaponOfId_;
  std::vector<WeaponId> gameWeapons_;
};

}  // namespace fragtally
