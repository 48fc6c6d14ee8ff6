// libFuzzer target: any bytes as a log must analyse, and every game's
// results must compute, without a crash, a leak or undefined behaviour; and
// the log fed in pieces of random sizes must give exactly the tables of the
// log fed whole.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "LogAnalyzer.h"
#include "TextHelpers.h"

namespace {

bool Same(const fragtally::GameTables& a, const fragtally::GameTables& b) {
  if (a.GameCount != b.GameCount) return false;
  for (int64_t g = 0; g <= a.GameCount; ++g) {
    const fragtally::Game& x = a.game(g);
    const fragtally::Game& y = b.game(g);
    if (std::tie(x.StartTime, x.EndTime, x.GameName, x.GameType, x.MapName) !=
        std::tie(y.StartTime, y.EndTime, y.GameName, y.GameType, y.MapName))
      return false;
    if (x.PlayerCount() != y.PlayerCount() || x.CellTallies().size() != y.CellTallies().size()) return false;
    for (int s = 0; s <= x.PlayerCount(); ++s) {
      const auto& p = x.Slot(s);
      const auto& q = y.Slot(s);
      if (std::tie(p.SlotId, p.PlayerName, p.JoinTime, p.QuitTime, p.Deaths, p.Headshots, p.TeamKills) !=
              std::tie(q.SlotId, q.PlayerName, q.JoinTime, q.QuitTime, q.Deaths, q.Headshots, q.TeamKills) ||
          p.KilledBy.size() != q.KilledBy.size())
        return false;
      for (size_t i = 0; i < p.KilledBy.size(); ++i) {
        if (a.WeaponName(p.KilledBy[i].weapon) != b.WeaponName(q.KilledBy[i].weapon) ||
            p.KilledBy[i].count != q.KilledBy[i].count)
          return false;
      }
    }
    for (size_t i = 0; i < x.CellTallies().size(); ++i) {
      const auto& c = x.CellTallies()[i];
      const auto& d = y.CellTallies()[i];
      if (c.attacker != d.attacker || c.victim != d.victim || c.count != d.count ||
          a.WeaponName(c.weapon) != b.WeaponName(d.weapon))
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte seeds the piece sizes; the rest is the log.
  uint32_t seed = data[0] * 2654435761u + 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  fragtally::GameTables whole;
  int64_t lastPos = 0;
  fragtally::AnalyzeLog(whole, text, static_cast<int64_t>(text.size()), [&](int64_t pos, int64_t) {
    if (pos <= lastPos) __builtin_trap();  // the pass must always move forward
    lastPos = pos;
    return true;
  });

  fragtally::GameTables pieces;
  fragtally::LogAnalyzer pass(pieces);
  for (size_t at = 0; at < text.size();) {
    seed = seed * 1103515245u + 12345u;
    const size_t piece = 1 + (seed >> 16) % 97;
    pass.Feed(text.substr(at, piece));
    at += piece;
  }
  pass.Finish();
  if (!Same(whole, pieces)) __builtin_trap();

  for (int64_t g = 0; g <= whole.GameCount + 1 && g < 64; ++g) {
    const auto results = fragtally::ComputeGameResults(whole, g, "fuzz.log", ',');
    for (const auto& p : results.players) {
      if (p.fpm) (void)fragtally::FormatNum(*p.fpm, fragtally::NumPattern::TwoDecimals, ',');
    }
  }
  return 0;
}
