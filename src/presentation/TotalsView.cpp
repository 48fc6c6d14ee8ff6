/*
 * Gives a player's season totals the texts of a totals row. The score is run through a game row's
 * formula, using a PlayerResult that holds only the score, so it reads and is coloured as a game's
 * score would be. A missing rate or favourite weapon shows kNoValue.
 */
#include "TotalsView.h"

#include "TextHelpers.h"

namespace fragtally {

TotalsTexts TextsOf(const PlayerTotals& totals, char decimalSeparator) {
  // A game's row formula gives the score its text and colour.
  PlayerResult asGame;
  asGame.score = totals.score;
  const RowView row = PlayerRowTexts(asGame, decimalSeparator);
  TotalsTexts texts;
  texts.score = row.score;
  texts.score_colour = row.score_colour;
  texts.kills_per_death =
      totals.kills_per_death ? FormatNum(*totals.kills_per_death, NumPattern::TwoDecimals, decimalSeparator) : kNoValue;
  texts.play_time = Sec2Time(totals.play_time);
  texts.fpm = totals.fpm ? FormatNum(*totals.fpm, NumPattern::TwoDecimals, decimalSeparator) : kNoValue;
  texts.favourite_weapon = totals.favourite_weapon ? *totals.favourite_weapon : kNoValue;
  return texts;
}

}  // namespace fragtally
