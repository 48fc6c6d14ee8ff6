#pragma once

// What a site's player pages show: each player's games, weapons, victims
// and killers over the season, by the name the season totals count the
// player under (the last name a slot used in its game), and the page each
// player gets.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Decoder.h"
#include "GameResults.h"

namespace fragtally::report {

// The page of a player: "player-" and the name's bytes, letters, digits and
// "-" kept, a capital letter as "~" and its small letter, every other byte
// as "_" and two hex digits ("player-red~fox_20_5f1.html" for "redFox _1").
// Two names never share a page, also on a file system that ignores case;
// an empty name is "player-.html". A name whose page name would pass 200
// characters keeps about the first 180 and "_x" with a 64-bit hash of the
// whole name ("_x" is no escape, so no shorter name ends like that).
std::string PlayerPageName(std::string_view name);

struct PlayerGame {
  int64_t game = 0;
  int64_t kills = 0;
  int64_t deaths = 0;
  int64_t score = 0;
  char result = 0;  // 'W' won, 'L' lost, 0 neither
};

struct PlayerRecord {
  std::vector<PlayerGame> games;
  std::map<std::string, int64_t> weapons;   // decoded weapon -> kills with it
  std::map<std::string, int64_t> killedBy;  // decoded weapon -> deaths by it
  std::map<std::string, int64_t> victims;   // player name -> kills of them
  std::map<std::string, int64_t> killers;   // player name -> deaths by them
};

class PlayerRecords {
 public:
  explicit PlayerRecords(const Decoder& decode) : decode_(decode) {}
  // Adds a game; each game once.
  void Add(const GameResults& game);
  const std::map<std::string, PlayerRecord>& byName() const { return byName_; }

 private:
  const Decoder& decode_;
  std::map<std::string, PlayerRecord> byName_;
};

// Counts of a map, most first, ties by name.
std::vector<std::pair<std::string, int64_t>> MostFirst(const std::map<std::string, int64_t>& counts);

}  // namespace fragtally::report
