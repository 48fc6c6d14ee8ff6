#pragma once

// The results of one game as plain data: the numbers and the log's texts.
// The window and fragtally-report both print these, so every number has one
// formula; how they are shown (captions, the window's texts, colours) is
// the presentation's (src/presentation). Texts are log bytes (names are not
// decoded); the outputs decode them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GameTables.h"

namespace fragtally {

// Name of a game type code, or empty when the code is unknown (exact match).
std::string_view GameTypeName(std::string_view code);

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

// A player on the winning or losing side, as the game's result lines say.
struct ResultEntry {
  std::string team;  // empty in a game without teams
  std::string name;  // without colour codes
};

struct GameResults {
  int64_t number = 0;
  // The game's place among the games of its own log: number counts on
  // across the logs of a session, these do not.
  int64_t number_in_log = 0;
  int64_t games_in_log = 0;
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
};

// The name slot s of a game counts under in a season: the last one it used
// (colour codes removed), or when no name was kept its logged name without
// colour codes, made in scratch.
std::string_view LastNameOf(const Game& game, int s, std::string& scratch);

// Computes game g of the tables (g may lie outside 1..GameCount: such a game
// is empty); reads the tables and writes nothing.
GameResults ComputeGameResults(const GameTables& tables, int64_t g);

// Weapons with their counts, most used first, ties by weapon bytes: the
// order a reader wants in a short summary.
std::vector<WeaponCount> MostUsedFirst(std::vector<WeaponCount> weapons);

}  // namespace fragtally
