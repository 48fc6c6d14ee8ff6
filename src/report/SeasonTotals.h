#pragma once

// Season totals: each player's results added up over the games of a log,
// by the last name a slot used in its game (colour codes removed), so a
// player who joins under a default name and renames counts under the name
// chosen. A player who comes back under the same name is one player; two
// slots of one name in a game add up, and the game counts once. Wins and
// losses count by the names of the result lines. Every number added is a
// number of the games' results.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Decoder.h"
#include "GameResults.h"
#include "GameView.h"

namespace fragtally::report {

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

// A totals row's texts, for the text table and the site alike.
struct TotalsTexts {
  std::string score;  // "+12", "0", "-3", as a game's score is written
  const char* score_colour = kScoreColourZero;
  std::string kills_per_death;   // "1.50", or "—" without deaths
  std::string play_time;         // "01:02:03"
  std::string fpm;               // "0.47", or "—"
  std::string favourite_weapon;  // or "—"
};

inline constexpr const char* kNoValue = "\xE2\x80\x94";  // an em dash

TotalsTexts TextsOf(const PlayerTotals& totals, char decimalSeparator);

class SeasonTotals {
 public:
  explicit SeasonTotals(const Decoder& decode) : decode_(decode) {}

  // Adds a game; each game once.
  void Add(const GameResults& game);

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
    std::map<std::string, int64_t> weapons;  // decoded name -> kills
  };

  const Decoder& decode_;
  // Names decoded, so names that read alike are one player.
  std::map<std::string, Sums> byName_;
};

}  // namespace fragtally::report
