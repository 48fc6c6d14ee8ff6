#pragma once

// The results of one game as plain data: the numbers, and the exact texts
// the window shows for them. The window and fragtally-report both print
// these, so every number has one formula. Texts are log bytes (names are
// not decoded); the outputs decode them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GameTables.h"

namespace fragtally {

// The player table and the kill matrix have room for this many players.
inline constexpr int kTableRows = 32;

// Name of a game type code, or empty when the code is unknown (exact match).
std::string_view GameTypeName(std::string_view code);

inline constexpr const char* kScoreColourPositive = "#008000";
inline constexpr const char* kScoreColourZero = "#004040";
inline constexpr const char* kScoreColourNegative = "#C00000";

// How many kills (or deaths) one weapon made; the weapon as logged.
struct WeaponCount {
  std::string weapon;
  int64_t count = 0;
};

// The kills of one matrix cell made with one weapon.
struct FragWeapon {
  int attacker = 0;  // slot
  int victim = 0;    // slot
  std::string weapon;
  int64_t count = 0;
};

struct PlayerResult {
  int slot = 0;
  int id = 0;
  std::string name;          // as logged
  std::string display_name;  // without colour codes
  // Every name the slot used, colour codes removed, in order of first use,
  // and the one it used last; known after a pass with kill tallies.
  std::vector<std::string> names;
  std::string last_name;
  std::string join_time;
  std::string quit_time;
  std::optional<int64_t> play_time;  // seconds
  int64_t kills = 0;
  int64_t deaths = 0;
  int64_t score = 0;
  std::optional<double> fpm;  // unknown or zero play time gives none
  // Kills that count by weapon (they add up to kills) and deaths by the
  // weapon of their kill line (they add up to deaths); by weapon bytes.
  std::vector<WeaponCount> weapons;
  std::vector<WeaponCount> killed_by;
  int64_t headshots = 0;
  int64_t team_kills = 0;
};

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
  std::string players;      // "2", "No players...", "Too many players... (40>32)"
  std::string time;         // "00:06:48 (3:07~9:55)"
  std::string games;        // "Games in log: 1/1"
  std::string result;       // "Winner: allies (forcie, Vandal)", or empty
  bool show_table = false;  // 1 to 32 players
  bool show_previous = false;
  bool show_next = false;
  std::vector<RowView> rows;  // only when show_table
};

// A player on the winning or losing side, as the game's result lines say.
struct ResultEntry {
  std::string team;  // empty in a game without teams
  std::string name;  // without colour codes
};

struct GameResults {
  int64_t number = 0;
  // False when the game's kills were never counted: every kill count is
  // then missing (0, and no weapons), and an output must say so rather
  // than show the zeros as results.
  bool kills_tallied = true;
  std::string game_name;
  std::string game_type;
  std::string game_type_name;
  std::string map;
  std::string server_name;  // the opening line's sv_hostname, colour codes removed
  std::string start_time;
  std::string end_time;
  std::optional<int64_t> length;
  int player_count = 0;
  std::vector<ResultEntry> winners;  // in log order
  std::vector<ResultEntry> losers;
  std::vector<PlayerResult> players;        // every slot, also above 32
  std::vector<std::vector<int64_t>> frags;  // [attacker-1][victim-1]
  // By attacker slot, victim slot, then weapon bytes.
  std::vector<FragWeapon> frag_weapons;
  GameView view;
};

// The tool tip of a player's name as the window shows it: the join ~ quit
// text, and the other names on a line of their own.
std::string NameToolTip(const RowView& row);

// The texts of a player's table row, the matrix cells left empty; the
// window shows rows for up to 32 players, the report for any number.
RowView PlayerRowTexts(const PlayerResult& player, char decimalSeparator);

// Computes game g of the tables (g may lie outside 1..GameCount: such a game
// is empty); reads the tables and writes nothing. decimalSeparator is the
// user's.
GameResults ComputeGameResults(const GameTables& tables, int64_t g, char decimalSeparator);

// Weapons with their counts, most used first, ties by weapon bytes: the
// order a reader wants in a short summary.
std::vector<WeaponCount> MostUsedFirst(std::vector<WeaponCount> weapons);

}  // namespace fragtally
