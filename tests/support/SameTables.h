#pragma once

// Compares two analysed logs entry by entry, naming the first difference,
// so chunking and reading tests can say "the same tables" and mean it.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "GameTables.h"

namespace fragtally {

inline testing::AssertionResult SameTables(const GameTables& a, const GameTables& b) {
  auto differ = [](int64_t g, int s, const char* what) {
    return testing::AssertionFailure() << "game " << g << (s >= 0 ? " slot " + std::to_string(s) : std::string())
                                       << ": " << what << " differs";
  };
  if (a.GameCount != b.GameCount)
    return testing::AssertionFailure() << "GameCount " << a.GameCount << " vs " << b.GameCount;
  for (int64_t g = 0; g <= a.GameCount; ++g) {
    const Game& x = a.game(g);
    const Game& y = b.game(g);
    if (std::tie(x.StartTime, x.EndTime, x.GameName, x.GameType, x.MapName, x.StartOffset) !=
        std::tie(y.StartTime, y.EndTime, y.GameName, y.GameType, y.MapName, y.StartOffset))
      return differ(g, -1, "header");
    if (x.PlayerCount() != y.PlayerCount()) return differ(g, -1, "PlayerCount");
    for (int s = 0; s <= x.PlayerCount(); ++s) {
      const PlayerSlot& p = x.Slot(s);
      const PlayerSlot& q = y.Slot(s);
      if (std::tie(p.SlotId, p.PlayerName, p.JoinTime, p.QuitTime, p.Deaths, p.Headshots, p.TeamKills, x.Names(s).names,
                   x.Names(s).last) != std::tie(q.SlotId, q.PlayerName, q.JoinTime, q.QuitTime, q.Deaths, q.Headshots,
                                                q.TeamKills, y.Names(s).names, y.Names(s).last))
        return differ(g, s, "slot entry");
      if (p.KilledBy.size() != q.KilledBy.size()) return differ(g, s, "KilledBy");
      for (size_t i = 0; i < p.KilledBy.size(); ++i) {
        if (a.WeaponName(p.KilledBy[i].weapon) != b.WeaponName(q.KilledBy[i].weapon) ||
            p.KilledBy[i].count != q.KilledBy[i].count)
          return differ(g, s, "KilledBy");
      }
    }
    const auto& cx = x.CellTallies();
    const auto& cy = y.CellTallies();
    if (cx.size() != cy.size()) return differ(g, -1, "number of cell tallies");
    for (size_t i = 0; i < cx.size(); ++i) {
      if (cx[i].attacker != cy[i].attacker || cx[i].victim != cy[i].victim || cx[i].count != cy[i].count ||
          a.WeaponName(cx[i].weapon) != b.WeaponName(cy[i].weapon))
        return differ(g, -1, "cell tally");
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace fragtally
