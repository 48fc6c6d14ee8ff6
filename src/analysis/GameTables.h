#pragma once

// Everything one analysis pass learns from a log, per game and per player
// slot, with the window state that lives beside it. Index 0 of games and
// slots collects what comes before the first game and quits of unknown ids;
// it is never shown.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fragtally {

// Ids in join and kill lines are 0..255, so a game never holds more slots.
inline constexpr int kMaxSlots = 256;
// Returned by the slot lookups when an id has no slot in the game.
inline constexpr int kNoSlot = 0;

struct PlayerSlot {
  int SlotId = 0;
  std::string PlayerName;  // as logged: colour codes and a trailing CR included
  std::string JoinTime;
  std::string QuitTime;
  int64_t Deaths = 0;
};

class Game {
 public:
  Game();

  std::string StartTime;
  std::string EndTime;
  std::string GameName;
  std::string GameType;
  std::string MapName;
  // Seconds from start to end; written by the view when it shows the game,
  // unknown when a time stamp involved is not one.
  std::optional<int64_t> GameLength;

  int PlayerCount() const { return static_cast<int>(slots_.size()) - 1; }
  // Slots 0..PlayerCount(); asking past PlayerCount() is a programming error.
  const PlayerSlot& Slot(int s) const { return slots_[static_cast<size_t>(s)]; }
  PlayerSlot& Slot(int s) { return slots_[static_cast<size_t>(s)]; }
  // Opens the next slot for an id and returns its number.
  int OpenSlot(int id);

  // Kills of victim slot v by attacker slot a; 0 outside 1..PlayerCount().
  int64_t Frags(int a, int v) const;
  void AddFrag(int a, int v);

 private:
  std::vector<PlayerSlot> slots_;
  // Square matrix of (stride_ x stride_) counts, grown as slots open, so a
  // small game costs little and a log of many games stays compact.
  std::vector<int64_t> frags_;
  int stride_ = 0;
};

class GameTables {
 public:
  GameTables();

  // Number of games met; every line books into game GameCount.
  int64_t GameCount = 0;
  int64_t CurrentGame = 0;
  int64_t ReadPos = 0;

  // Window state kept beside the tables.
  std::string LogPath;
  std::string AppPath;
  std::string VersionText;
  bool LevelshotsFound = false;

  // Game g for 0..GameCount; any other number gives an empty game, so a log
  // without games still has a game 1 to show.
  const Game& game(int64_t g) const;
  Game& game(int64_t g);  // 0..GameCount only
  Game& OpenGame();       // GameCount + 1, the new current game

  // Slot of an id in game Hra, or kNoSlot. Ids outside 0..255 match nothing.
  int GetPCzID(int64_t Hra, int64_t ID) const;
  // Slot of an id in the game being analysed (GameCount), or kNoSlot.
  int ExistujeHracID(int ID) const;

  // Back to the start state: no games, every text empty, every number 0.
  void Clear();

 private:
  std::vector<Game> games_;
};

}  // namespace fragtally
