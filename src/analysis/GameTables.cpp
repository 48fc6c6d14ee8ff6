#include "GameTables.h"

#include <cassert>

namespace fragtally {

Game::Game() : slots_(1) {}

int Game::OpenSlot(int id) {
  PlayerSlot slot;
  slot.SlotId = id;
  slots_.push_back(std::move(slot));
  return PlayerCount();
}

int64_t Game::Frags(int a, int v) const {
  if (a < 1 || v < 1 || a > PlayerCount() || v > PlayerCount()) return 0;
  int64_t count = 0;
  for (const CellTally& cell : cells_) {
    if (cell.attacker == a && cell.victim == v) count += cell.count;
  }
  return count;
}

GameTables::GameTables() : games_(1) {}

const Game& GameTables::game(int64_t g) const {
  static const Game kEmpty;
  if (g < 0 || g >= static_cast<int64_t>(games_.size())) return kEmpty;
  return games_[static_cast<size_t>(g)];
}

Game& GameTables::game(int64_t g) {
  assert(g >= 0 && static_cast<size_t>(g) < games_.size());
  return games_[static_cast<size_t>(g)];
}

Game& GameTables::OpenGame() {
  assert(GameCount == static_cast<int64_t>(games_.size()) - 1);
  games_.emplace_back();
  GameCount = static_cast<int64_t>(games_.size()) - 1;
  return games_.back();
}

int GameTables::GetPCzID(int64_t Hra, int64_t ID) const {
  if (ID < 0 || ID > 255) return kNoSlot;
  const Game& g = game(Hra);
  for (int s = 1; s <= g.PlayerCount(); ++s) {
    if (g.Slot(s).SlotId == ID) return s;
  }
  return kNoSlot;
}

int GameTables::ExistujeHracID(int ID) const { return GetPCzID(GameCount, ID); }

WeaponId GameTables::InternWeapon(std::string_view name) {
  if (auto it = weaponIds_.find(name); it != weaponIds_.end()) return it->second;
  const auto id = static_cast<WeaponId>(weaponNames_.size());
  weaponNames_.emplace_back(name);
  weaponIds_.emplace(std::string(name), id);
  return id;
}

void GameTables::Clear() { *this = GameTables(); }

}  // namespace fragtally
