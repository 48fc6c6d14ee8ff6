#pragma once

// How a player's season totals look: the texts of a totals row, for the
// report's player table, the site and the window's players window alike.
// The numbers are the core's (SeasonTotals.h).

#include <string>

#include "GameView.h"
#include "SeasonTotals.h"

namespace fragtally {

// A totals row's texts.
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

}  // namespace fragtally
