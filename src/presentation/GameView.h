#pragma once

// How a game's results are shown: the window's texts and colours, which
// the text report, the site, the JSON and the clipboard show too. Each
// caption and each formula of a text is here once, and the parts (a
// caption, the value after it) are here separately, so an output that lays
// the header out its own way composes them rather than taking a window's
// text apart. Texts are log bytes where they hold log texts; the outputs
// decode them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GameResults.h"

namespace fragtally {

// The player table and the kill matrix have room for this many players.
inline constexpr int kTableRows = 32;

// The captions of the header lines, each in front of its value.
inline constexpr char kLogFileCaption[] = "LOG FILE:";
inline constexpr char kGameCaption[] = "GAME:";
inline constexpr char kMapnameCaption[] = "MAPNAME:";
inline constexpr char kPlayersCaption[] = "PLAYERS #:";
inline constexpr char kTimeCaption[] = "TIME:";
// In front of "1/5", the game's place among the log's games.
inline constexpr char kGamesInLogCaption[] = "Games in log:";

// The player table's header: each number column's caption and tool tip.
struct ColumnCaption {
  const char* caption;
  const char* tip;
};
inline constexpr char kIdNameCaption[] = " ID Name";
inline constexpr ColumnCaption kKillsColumn = {"Kills", "Kills (without suicides and deaths by fall)"};
inline constexpr ColumnCaption kDeathsColumn = {"Dths", "Deaths"};
inline constexpr ColumnCaption kScoreColumn = {"Score", "Kills - Deaths"};
inline constexpr ColumnCaption kFpmColumn = {"F/min.", "Frags per minute"};

inline constexpr const char* kScoreColourPositive = "#008000";
inline constexpr const char* kScoreColourZero = "#004040";
inline constexpr const char* kScoreColourNegative = "#C00000";

// "Arena (Team Deathmatch)": the game's name and its type's name.
std::string GameInfoText(const GameResults& game);
// "2", "No players...", "Too many players... (40>32)".
std::string PlayersText(const GameResults& game);
// "00:06:48 (3:07~9:55)": the length, then the start and end time stamps.
std::string TimeText(const GameResults& game);
// "Games in log: 1/5": the game's place in its log.
std::string GamesText(const GameResults& game);
// "Winner: allies (forcie, Vandal)" for a team, "Winner: Vandal" without
// teams; empty when the log names no winner.
std::string ResultText(const GameResults& game);
// "00:12:30", or "--:--:--" where a duration cannot be computed.
std::string DurationText(const std::optional<int64_t>& seconds);

// One row of the player table as the window shows it.
struct RowView {
  std::string name;     // " 07 RedFox"
  std::string tooltip;  // "2:10 ~ 14:40 (00:12:30)"
  // "Also played as: Vandal" when the slot used other names; else empty.
  std::string also_played_as;
  std::string kills;
  std::string deaths;
  std::string score;
  const char* score_colour = kScoreColourZero;
  std::string fpm;
  // Captions of the row's 32 matrix cells: the count, or empty.
  std::vector<std::string> cells;
};

struct GameView {
  std::string game_info;  // "GAME: Arena (Team Deathmatch)"
  std::string map_name;
  std::string players;      // PlayersText
  std::string time;         // TimeText
  std::string games;        // GamesText
  std::string result;       // ResultText
  bool show_table = false;  // 1 to 32 players
  bool show_previous = false;
  bool show_next = false;
  std::vector<RowView> rows;  // only when show_table
};

// The tool tip of a player's name as the window shows it: the join ~ quit
// text, and the other names on a line of their own.
std::string NameToolTip(const RowView& row);

// The texts of a player's table row, the matrix cells left empty; the
// window shows rows for up to 32 players, the report for any number.
RowView PlayerRowTexts(const PlayerResult& player, char decimalSeparator);

// Everything the window shows of the game. decimalSeparator is the user's.
GameView GameViewOf(const GameResults& game, char decimalSeparator);

}  // namespace fragtally
