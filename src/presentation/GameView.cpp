/*
 * Turns one game's results into the texts the window and the outputs show. The header parts (game
 * info, players, time, place in log, winner) are built by separate functions so that outputs can
 * reuse them. GameViewOf puts these parts together and, for 1 to kTableRows players, adds one row
 * per player. Each row's texts come from PlayerRowTexts, and its kill-matrix cells come from
 * game.frags. An output that lists more players than the window can show calls PlayerRowTexts
 * itself, so its rows read the same.
 */
#include "GameView.h"

#include <algorithm>
#include <utility>

#include "TextHelpers.h"

namespace fragtally {

namespace {

// Shown where a duration cannot be computed: a game the log never closes,
// or a slot opened by a kill line, has no time stamp to count from.
constexpr const char* kUnknownDuration = "--:--:--";

// A zero count gives an empty text, so the table and the matrix show blank cells rather than
// zeros; 5 gives "5".
std::string CountText(int64_t n) { return n == 0 ? std::string() : std::to_string(n); }

}  // namespace

std::string DurationText(const std::optional<int64_t>& seconds) {
  return seconds ? Sec2Time(*seconds) : kUnknownDuration;
}

std::string GameInfoText(const GameResults& game) { return game.game_name + " (" + game.game_type_name + ")"; }

std::string PlayersText(const GameResults& game) {
  const int n = game.player_count;
  if (n == 0) return "No players...";
  if (n > kTableRows) return "Too many players... (" + std::to_string(n) + ">32)";
  return std::to_string(n);
}

std::string TimeText(const GameResults& game) {
  return DurationText(game.length) + " (" + TimeStampText(game.start_time) + "~" + TimeStampText(game.end_time) + ")";
}

std::string GamesText(const GameResults& game) {
  return std::string(kGamesInLogCaption) + " " + std::to_string(game.number_in_log) + "/" +
         std::to_string(game.games_in_log);
}

// Each team once, in the order the log names it.
std::string ResultText(const GameResults& game) {
  if (game.winners.empty()) return {};
  // A vector searched in order keeps teams in the order their first winner appears. Winners
  // (allies, A), (axis, B), (allies, C) give "Winner: allies (A, C); axis (B)".
  std::vector<std::pair<std::string, std::vector<std::string>>> byTeam;
  for (const ResultEntry& w : game.winners) {
    auto at = std::find_if(byTeam.begin(), byTeam.end(), [&](const auto& t) { return t.first == w.team; });
    if (at == byTeam.end()) at = byTeam.insert(byTeam.end(), {w.team, {}});
    at->second.push_back(w.name);
  }
  std::string text = "Winner: ";
  for (size_t t = 0; t < byTeam.size(); ++t) {
    if (t > 0) text += "; ";
    std::string names;
    for (const std::string& name : byTeam[t].second) names += (names.empty() ? "" : ", ") + name;
    // An empty team name writes the names bare, as a game without teams does.
    text += byTeam[t].first.empty() ? names : byTeam[t].first + " (" + names + ")";
  }
  return text;
}

RowView PlayerRowTexts(const PlayerResult& p, char decimalSeparator) {
  RowView row;
  // The slot is written with two digits: slot 7 gives " 07 RedFox".
  row.name = " " + FormatNum(p.slot, NumPattern::TwoDigits) + " " + p.display_name;
  row.tooltip =
      TimeStampText(p.join_time) + " ~ " + TimeStampText(p.quit_time) + " (" + DurationText(p.play_time) + ")";
  for (const std::string& other : p.names) {
    // The shown name is skipped, so only the slot's other names are listed.
    if (other == p.display_name) continue;
    row.also_played_as += row.also_played_as.empty() ? "Also played as: " : ", ";
    row.also_played_as += other;
  }
  row.kills = CountText(p.kills);
  row.deaths = CountText(p.deaths);
  // Zero is written as a plain "0"; other scores go through SignedWhole and take their sign, as in
  // "+12" or "-3".
  row.score = p.score == 0 ? "0" : FormatNum(static_cast<double>(p.score), NumPattern::SignedWhole);
  row.score_colour = p.score > 0 ? kScoreColourPositive : p.score < 0 ? kScoreColourNegative : kScoreColourZero;
  // No play time leaves the cell empty. Zero play time gives a fixed "0,00", whatever the
  // separator. Any other play time reads *p.fpm, so fpm must hold a value whenever play_time is
  // nonzero.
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

GameView GameViewOf(const GameResults& game, char decimalSeparator) {
  GameView view;
  view.game_info = std::string(kGameCaption) + " " + GameInfoText(game);
  view.map_name = game.map;
  view.players = PlayersText(game);
  view.time = TimeText(game);
  view.result = ResultText(game);
  view.games = GamesText(game);
  view.show_previous = game.number_in_log > 1;
  view.show_next = game.number_in_log < game.games_in_log;
  const int n = game.player_count;
  // Zero players or more than kTableRows returns without rows.
  view.show_table = n >= 1 && n <= kTableRows;
  if (!view.show_table) return view;

  view.rows.reserve(static_cast<size_t>(n));
  for (const PlayerResult& p : game.players) {
    RowView row = PlayerRowTexts(p, decimalSeparator);
    // Every row gets kTableRows cells. Only the first n are filled, so the rest stay empty.
    row.cells.resize(kTableRows);
    // frags is indexed by the player's slot minus one and by each victim's slot minus one. Slots
    // must run from 1 to frags.size(), and each count list needs at least n entries.
    const std::vector<int64_t>& counts = game.frags[static_cast<size_t>(p.slot - 1)];
    for (int v = 1; v <= n; ++v) row.cells[static_cast<size_t>(v - 1)] = CountText(counts[static_cast<size_t>(v - 1)]);
    view.rows.push_back(std::move(row));
  }
  return view;
}

}  // namespace fragtally
