#pragma once

// Everything an analysis pass learns from a log, per game and per player
// slot, and nothing else: what the window is showing lives with the window.
// Index 0 of games and slots collects what comes before the first game and
// quits of unknown ids; it is never shown.

#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fragtally {

// Ids in join and kill lines are 0..255.
inline constexpr int kIds = 256;
// A freed id goes to the next player who connects, so a game holds a slot
// per player session, not per id. Slot numbers are 16-bit in the cell
// tallies; a takeover past this many slots opens none.
inline constexpr int kMaxSlots = 65535;
// Returned by the slot lookups when an id has no slot in the game.
inline constexpr int kNoSlot = 0;

// A weapon is stored as its number in the tables' list of weapon names.
using WeaponId = uint32_t;

// How many times one weapon did something (killed a slot, say).
struct WeaponTally {
  WeaponId weapon = 0;
  int64_t count = 0;
};

// Kills that count, by attacker slot, victim slot and weapon: one entry per
// combination met, in the order first met. Twelve bytes, because a big log
// holds millions of them.
struct CellTally {
  uint16_t attacker = 0;
  uint16_t victim = 0;
  WeaponId weapon = 0;
  uint32_t count = 0;  // saturates; a cell would need four billion kill lines
};

struct PlayerSlot {
  int SlotId = 0;
  std::string PlayerName;  // as logged, colour codes included
  std::string JoinTime;
  std::string QuitTime;
  int64_t Deaths = 0;
  // Kills that count with the hit location "head" or the means "MOD_HEAD_SHOT".
  int64_t Headshots = 0;
  // Kills that count whose attacker and victim were on the same named team.
  int64_t TeamKills = 0;
  // Every death by the weapon of its kill line, suicides and falls included.
  std::vector<WeaponTally> KilledBy;
};

// Every name a slot used (join, kill and quit lines), colour codes removed,
// in order of first use; names[last] is the one used last. A pass that
// counts kills by attacker alone keeps the last one only.
struct NameList {
  std::vector<std::string> names;
  size_t last = 0;
};

// A line of a game's result: a player on the winning or the losing side.
struct ResultLine {
  std::string team;  // empty in a game without teams
  std::string name;  // as logged
};

class Game {
 public:
  Game();

  std::string StartTime;
  std::string EndTime;
  std::string GameName;
  std::string GameType;
  std::string MapName;
  std::string ServerName;  // sv_hostname of the opening line, as logged
  // Where the game's opening line starts among the log's bytes (-1 for
  // game 0): not something the log says, but the way back to the game's
  // own lines, for tallying its kills later (see TallyGameKills).
  int64_t StartOffset = -1;
  // Whether the kill tallies (cells, deaths by weapon, head shots, team
  // kills) are counted: a pass without tallies leaves them out, and they
  // may be counted later from the game's bytes (see LogSession).
  bool KillsTallied = true;
  // Whether the cells say whom each kill was of. A pass that counts each
  // player's kills only (AnalyzerOptions::killsByVictim off) books every
  // cell with victim slot 0 and keeps no deaths by weapon: enough to add
  // the game to season totals, but no matrix to show.
  bool KillsByVictim = true;
  // The game's bytes, from its opening line up to the next game's (or to
  // the end of what the first read booked), and their CRC-32: kept by a
  // first read without tallies, to find the same bytes again. 0 otherwise.
  int64_t ByteCount = 0;
  uint32_t BytesCrc = 0;
  // The result lines, in log order.
  std::vector<ResultLine> Winners;
  std::vector<ResultLine> Losers;

  int PlayerCount() const { return static_cast<int>(slots_.size()) - 1; }
  // Slots 0..PlayerCount(); asking past PlayerCount() is a programming error.
  const PlayerSlot& Slot(int s) const {
    assert(s >= 0 && s <= PlayerCount());
    return slots_[static_cast<size_t>(s)];
  }
  PlayerSlot& Slot(int s) {
    assert(s >= 0 && s <= PlayerCount());
    return slots_[static_cast<size_t>(s)];
  }
  // Opens the next slot for an id and returns its number.
  int OpenSlot(int id);
  // Room for this many players, so a game like the one before opens its
  // slots without growing the table step by step.
  void ReserveSlots(int players) { slots_.reserve(static_cast<size_t>(players) + 1); }
  // Gives back room the tables reserved beyond what they hold, when that is
  // more than a little: for a game that is complete. A log's games are kept
  // for as long as it is open, and spare room was most of their memory.
  void Trim();

  // The names slot s used; kept by a pass with kill tallies only, and
  // beside the slots, so that a big log's list of games (which has none)
  // stays as small as it was.
  const NameList& Names(int s) const;
  NameList& NamesOf(int s);  // makes room for slot s
  std::vector<NameList>& NameLists() { return names_; }

  // Kills of victim slot v by attacker slot a, all weapons; 0 outside
  // 1..PlayerCount(). Sums the cell's tallies, so it is for tests and
  // single questions; whole matrices come from CellTallies().
  int64_t Frags(int a, int v) const;
  const std::vector<CellTally>& CellTallies() const { return cells_; }
  std::vector<CellTally>& CellTallies() { return cells_; }

 private:
  std::vector<PlayerSlot> slots_;
  std::vector<CellTally> cells_;
  std::vector<NameList> names_;  // by slot; may be shorter than slots_
};

class GameTables {
 public:
  GameTables();

  // Number of games met; every line books into game GameCount.
  int64_t GameCount = 0;
  // Kill and join lines of the whole log that named an id outside 0..255
  // (in a kill line -1, the world, is no such id): the rules book nothing
  // for them, and this says how many there were.
  int64_t OutOfRangeIdLines = 0;

  // Game g for 0..GameCount; any other number, or a game let go, gives an
  // empty game, so a log without games still has a game 1 to show. Neither
  // throws: changing a game that does not exist is a programming error,
  // asserted.
  const Game& game(int64_t g) const;
  Game& game(int64_t g);  // 0..GameCount only, not let go
  Game& OpenGame();       // GameCount + 1, the new current game

  // Lets go of games 1..g, but never of the current game, into which lines
  // still book: for an output that has written them and never looks at
  // them again, so its memory stays flat however many games a log has.
  // Their numbers stay; game 0 stays too.
  void ReleaseGamesUpTo(int64_t g);

  // The newest slot of an id in game Hra, or kNoSlot: an id taken over by
  // another player stands for that player from then on. Ids outside 0..255
  // match nothing.
  int GetPCzID(int64_t Hra, int64_t ID) const;
  // The newest slot of an id in the game being analysed (GameCount), or kNoSlot.
  int ExistujeHracID(int ID) const;

  // Weapon names as logged, each stored once for the whole log.
  WeaponId InternWeapon(std::string_view name);
  const std::string& WeaponName(WeaponId weapon) const { return weaponNames_[weapon]; }
  size_t WeaponCount() const { return weaponNames_.size(); }

  // Back to the start state: no games, every text empty, every number 0.
  void Clear();

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  Game game0_;
  std::deque<Game> games_;  // games firstKept_..GameCount
  int64_t firstKept_ = 1;
  std::vector<std::string> weaponNames_;
  std::unordered_map<std::string, WeaponId, NameHash, std::equal_to<>> weaponIds_;
};

}  // namespace fragtally
