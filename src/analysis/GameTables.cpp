/*
 * Stores per-game data: each Game keeps a slot vector whose index 0 is a placeholder, plus its
 * cell tallies and name lists, and GameTables keeps game 0 apart from games firstKept_..GameCount,
 * which live in a deque. OpenGame appends the next game at the back, ReleaseGamesUpTo pops from
 * the front, and game() maps number g to deque index g - firstKept_. Weapon names are interned
 * once for the whole log.
 */
#include "GameTables.h"

#include <algorithm>
#include <cassert>

namespace fragtally {

// Slot 0 exists from the start, so PlayerCount is size - 1 and the first opened slot is 1.
Game::Game() : slots_(1) {}

int Game::OpenSlot(int id) {
  PlayerSlot slot;
  slot.SlotId = id;
  slots_.push_back(std::move(slot));
  return PlayerCount();
}

const NameList& Game::Names(int s) const {
  static const NameList kNone;
  // Negative slots and slots without a kept list read as one shared empty list.
  return s >= 0 && static_cast<size_t>(s) < names_.size() ? names_[static_cast<size_t>(s)] : kNone;
}

NameList& Game::NamesOf(int s) {
  if (static_cast<size_t>(s) >= names_.size()) names_.resize(static_cast<size_t>(s) + 1);
  return names_[static_cast<size_t>(s)];
}

int64_t Game::Frags(int a, int v) const {
  if (a < 1 || v < 1 || a > PlayerCount() || v > PlayerCount()) return 0;
  int64_t count = 0;
  for (const CellTally& cell : cells_) {
    if (cell.attacker == a && cell.victim == v) count += cell.count;
  }
  return count;
}

GameTables::GameTables() = default;

const Game& GameTables::game(int64_t g) const {
  static const Game kEmpty;
  if (g == 0) return game0_;
  // Released games and numbers past GameCount all read as the same static empty Game.
  if (g < firstKept_ || g > GameCount) return kEmpty;
  return games_[static_cast<size_t>(g - firstKept_)];
}

Game& GameTables::game(int64_t g) {
  if (g == 0) return game0_;
  assert(g >= firstKept_ && g <= GameCount);
  return games_[static_cast<size_t>(g - firstKept_)];
}

Game& GameTables::OpenGame() {
  // The deque must hold exactly the kept games, so the appended game becomes GameCount + 1.
  assert(GameCount - firstKept_ + 1 == static_cast<int64_t>(games_.size()));
  games_.emplace_back();
  ++GameCount;
  return games_.back();
}

void GameTables::ReleaseGamesUpTo(int64_t g) {
  // The bound GameCount - 1 spares the current game: with GameCount 5 and g 9, games up to 4 are
  // dropped.
  for (; firstKept_ <= std::min(g, GameCount - 1); ++firstKept_) games_.pop_front();
}

int GameTables::GetPCzID(int64_t Hra, int64_t ID) const {
  if (ID < 0 || ID > 255) return kNoSlot;
  const Game& g = game(Hra);
  // Searching from the newest slot down makes a taken-over id resolve to its latest player.
  for (int s = g.PlayerCount(); s >= 1; --s) {
    if (g.Slot(s).SlotId == ID) return s;
  }
  return kNoSlot;
}

int GameTables::ExistujeHracID(int ID) const { return GetPCzID(GameCount, ID); }

WeaponId GameTables::InternWeapon(std::string_view name) {
  // The transparent hash allows lookup by view without building a string; a new name gets the next
  // number in list order.
  if (auto it = weaponIds_.find(name); it != weaponIds_.end()) return it->second;
  const auto id = static_cast<WeaponId>(weaponNames_.size());
  weaponNames_.emplace_back(name);
  weaponIds_.emplace(std::string(name), id);
  return id;
}

void GameTables::Clear() { *this = GameTables(); }

}  // namespace fragtally
