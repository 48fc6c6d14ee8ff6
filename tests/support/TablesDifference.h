/*
 * Checks run from the coarse to the fine: TablesDifference compares the counters and, in number
 * mode, the weapon list, then hands each game to GameDifference, which compares its fields, then
 * each slot through SlotDifference and its name history, then its cell tallies. Every check goes
 * through Differs, chained with ||, so the first mismatch writes the message and ends the walk.
 * WeaponKey is built once per table and turns a weapon id into the text that gets compared.
 */
#pragma once

// Compares two analysed tables field by field, in stored order, naming the
// first difference: slot numbers, the order of tallies and the weapon
// numbers included, since the parallel pass must leave exactly what the
// sequential one does. Tables whose games were tallied in another order
// number their weapons otherwise; they compare by weapon names. Used by the
// tests (SameTables.h) and by the fuzz target, which has no GoogleTest.

#include <string>
#include <type_traits>
#include <vector>

#include "GameTables.h"

namespace fragtally::test {

// Number compares raw ids plus the weapon lists entry by entry; Name compares only the name that
// each table gives for its own id.
enum class WeaponsBy { Number, Name };

namespace detail {

// Where(3, 2) gives "game 3 slot 2: "; the default slot of -1 leaves the slot out, giving "game 3:
// ".
inline std::string Where(int64_t g, int s = -1) {
  std::string w = "game " + std::to_string(g);
  if (s >= 0) w += " slot " + std::to_string(s);
  return w + ": ";
}

// Returns false and leaves out untouched when the values are equal. Text values are shown quoted;
// any other T goes through std::to_string, so T must be a number or convertible to a string.
template <typename T>
bool Differs(std::string& out, const std::string& what, const T& a, const T& b) {
  if (a == b) return false;
  if constexpr (std::is_convertible_v<T, std::string>) {
    out = what + " \"" + std::string(a) + "\" vs \"" + std::string(b) + "\"";
  } else {
    out = what + " " + std::to_string(a) + " vs " + std::to_string(b);
  }
  return true;
}

// Lists are compared as one string with "|" after every entry: {"a","b"} becomes "a|b|", so both
// order and count matter.
inline std::string Joined(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& n : names) all += n + "|";
  return all;
}

inline std::string Joined(const std::vector<ResultLine>& lines) {
  std::string all;
  for (const ResultLine& r : lines) all += r.team + ";" + r.name + "|";
  return all;
}

// A weapon as the comparison sees it.
struct WeaponKey {
  const GameTables& tables;
  WeaponsBy by;
  // In Name mode each key resolves the id through its own table, so a weapon with id 2 in a and id
  // 5 in b still compares equal.
  std::string operator()(WeaponId w) const { return by == WeaponsBy::Name ? tables.WeaponName(w) : std::to_string(w); }
};

inline std::string SlotDifference(const PlayerSlot& a, const PlayerSlot& b, const std::string& at, const WeaponKey& wa,
                                  const WeaponKey& wb) {
  std::string d;
  // KilledBy sizes are checked before the loop below, so indexing b with a's indices stays in
  // range.
  if (Differs(d, at + "SlotId", a.SlotId, b.SlotId) || Differs(d, at + "PlayerName", a.PlayerName, b.PlayerName) ||
      Differs(d, at + "JoinTime", a.JoinTime, b.JoinTime) || Differs(d, at + "QuitTime", a.QuitTime, b.QuitTime) ||
      Differs(d, at + "Deaths", a.Deaths, b.Deaths) || Differs(d, at + "Headshots", a.Headshots, b.Headshots) ||
      Differs(d, at + "TeamKills", a.TeamKills, b.TeamKills) ||

      Differs(d, at + "KilledBy size", a.KilledBy.size(), b.KilledBy.size())) {
    return d;
  }
  for (size_t i = 0; i < a.KilledBy.size(); ++i) {
    const std::string t = at + "KilledBy[" + std::to_string(i) + "].";
    if (Differs(d, t + "weapon", wa(a.KilledBy[i].weapon), wb(b.KilledBy[i].weapon)) ||
        Differs(d, t + "count", a.KilledBy[i].count, b.KilledBy[i].count)) {
      return d;
    }
  }
  return {};
}

inline std::string GameDifference(const Game& a, const Game& b, int64_t g, const WeaponKey& wa, const WeaponKey& wb) {
  std::string d;
  const std::string at = Where(g);
  // PlayerCount and the cell count are checked here, before the loops, so those loops can index b
  // with a's bounds.
  if (Differs(d, at + "StartTime", a.StartTime, b.StartTime) || Differs(d, at + "EndTime", a.EndTime, b.EndTime) ||
      Differs(d, at + "GameName", a.GameName, b.GameName) || Differs(d, at + "GameType", a.GameType, b.GameType) ||
      Differs(d, at + "MapName", a.MapName, b.MapName) || Differs(d, at + "ServerName", a.ServerName, b.ServerName) ||
      Differs(d, at + "Winners", Joined(a.Winners), Joined(b.Winners)) ||
      Differs(d, at + "Losers", Joined(a.Losers), Joined(b.Losers)) ||
      Differs(d, at + "StartOffset", a.StartOffset, b.StartOffset) ||
      Differs(d, at + "KillsTallied", a.KillsTallied, b.KillsTallied) ||
      Differs(d, at + "KillsByVictim", a.KillsByVictim, b.KillsByVictim) ||
      Differs(d, at + "PlayerCount", a.PlayerCount(), b.PlayerCount()) ||
      Differs(d, at + "cells", a.CellTallies().size(), b.CellTallies().size())) {
    return d;
  }
  // Slots run from 0 through PlayerCount inclusive.
  for (int s = 0; s <= a.PlayerCount(); ++s) {
    d = SlotDifference(a.Slot(s), b.Slot(s), Where(g, s), wa, wb);
    if (!d.empty()) return d;
    if (Differs(d, Where(g, s) + "Names", Joined(a.Names(s).names), Joined(b.Names(s).names)) ||
        Differs(d, Where(g, s) + "last name", a.Names(s).last, b.Names(s).last)) {
      return d;
    }
  }
  for (size_t i = 0; i < a.CellTallies().size(); ++i) {
    const CellTally& x = a.CellTallies()[i];
    const CellTally& y = b.CellTallies()[i];
    const std::string c = at + "cell " + std::to_string(i) + " ";
    if (Differs(d, c + "attacker", x.attacker, y.attacker) || Differs(d, c + "victim", x.victim, y.victim) ||
        Differs(d, c + "weapon", wa(x.weapon), wb(y.weapon)) || Differs(d, c + "count", x.count, y.count)) {
      return d;
    }
  }
  return {};
}

}  // namespace detail

// Empty when the tables hold the same; else the first difference.
inline std::string TablesDifference(const GameTables& a, const GameTables& b, WeaponsBy weapons = WeaponsBy::Number) {
  std::string d;
  // Checking GameCount first lets the game loop index b over a's range.
  if (detail::Differs(d, "GameCount", a.GameCount, b.GameCount) ||
      detail::Differs(d, "OutOfRangeIdLines", a.OutOfRangeIdLines, b.OutOfRangeIdLines)) {
    return d;
  }
  if (weapons == WeaponsBy::Number) {
    if (detail::Differs(d, "WeaponCount", a.WeaponCount(), b.WeaponCount())) return d;
    // In number mode the lists must match entry for entry, so an id used later means the same
    // weapon in both tables.
    for (size_t w = 0; w < a.WeaponCount(); ++w) {
      const auto id = static_cast<WeaponId>(w);
      if (detail::Differs(d, "weapon " + std::to_string(w), a.WeaponName(id), b.WeaponName(id))) return d;
    }
  }
  const detail::WeaponKey wa{a, weapons};
  const detail::WeaponKey wb{b, weapons};
  // Games run from 0 through GameCount inclusive.
  for (int64_t g = 0; g <= a.GameCount; ++g) {
    d = detail::GameDifference(a.game(g), b.game(g), g, wa, wb);
    if (!d.empty()) return d;
  }
  return {};
}

}  // namespace fragtally::test
