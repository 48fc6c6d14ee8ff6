#include "GameTables.h"

#include <algorithm>

namespace fragtally {

Game::Game() : slots_(1) {}

int Game::OpenSlot(int id) {
  PlayerSlot slot;
  slot.SlotId = id;
  slots_.push_back(std::move(slot));
  const int n = PlayerCount();
  if (n >= stride_) {
    // Grow the matrix geometrically; copy the old counts into place.
    const int newStride = std::max({n + 1, stride_ * 2, 8});
    std::vector<int64_t> grown(static_cast<size_t>(newStride) * static_cast<size_t>(newStride), 0);
    for (int a = 0; a < stride_; ++a) {
      std::copy_n(frags_.begin() + static_cast<ptrdiff_t>(a) * stride_, stride_,
                  grown.begin() + static_cast<ptrdiff_t>(a) * newStride);
    }
    frags_ = std::move(grown);
    stride_ = newStride;
  }
  return n;
}

int64_t Game::Frags(int a, int v) const {
  if (a < 1 || v < 1 || a > PlayerCount() || v > PlayerCount()) return 0;
  return frags_[static_cast<size_t>(a) * static_cast<size_t>(stride_) + static_cast<size_t>(v)];
}

void Game::AddFrag(int a, int v) {
  if (a < 1 || v < 1 || a > PlayerCount() || v > PlayerCount()) return;
  ++frags_[static_cast<size_t>(a) * static_cast<size_t>(stride_) + static_cast<size_t>(v)];
}

GameTables::GameTables() : games_(1) {}

const Game& GameTables::game(int64_t g) const {
  static const Game kEmpty;
  if (g < 0 || g >= static_cast<int64_t>(games_.size())) return kEmpty;
  return games_[static_cast<size_t>(g)];
}

Game& GameTables::game(int64_t g) { return games_.at(static_cast<size_t>(g)); }

Game& GameTables::OpenGame() {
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

void GameTables::Clear() { *this = GameTables(); }

}  // namespace fragtally
