#include "PlayerPages.h"

#include <algorithm>
#include <tuple>

namespace fragtally::report {

std::string PlayerPageName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string page = "player-";
  for (const char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
      page += static_cast<char>(c);
    } else if (c >= 'A' && c <= 'Z') {
      page += '~';
      page += static_cast<char>(c - 'A' + 'a');
    } else {
      page += '_';
      page += kHex[c >> 4];
      page += kHex[c & 15];
    }
  }
  constexpr size_t kLongest = 200;
  constexpr size_t kKept = 180;
  if (page.size() > kLongest) {
    // FNV-1a over the whole name: a name this long is one a player could
    // hardly type, and its page still has a name of its own.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : name) {
      hash ^= static_cast<unsigned char>(byte);
      hash *= 0x100000001b3ULL;
    }
    page.resize(kKept);
    // An escape cut in two would make the name read otherwise.
    while (page.back() == '_' || page.back() == '~' || (page.size() >= 2 && page[page.size() - 2] == '_'))
      page.pop_back();
    // "_x" is no escape, so no shorter name's page ends like this.
    page += "_x";
    for (int shift = 60; shift >= 0; shift -= 4) page += kHex[(hash >> shift) & 15];
  }
  return page + ".html";
}

void PlayerRecords::Add(const GameResults& game) {
  // Names by slot, as the season totals count them.
  std::vector<std::string> names(game.players.size() + 1);
  for (const PlayerResult& p : game.players)
    if (p.slot >= 1 && static_cast<size_t>(p.slot) < names.size())
      names[static_cast<size_t>(p.slot)] = decode_(p.last_name);
  auto sideOf = [&](const std::string& name) -> char {
    for (const ResultEntry& w : game.winners)
      if (decode_(w.name) == name) return 'W';
    for (const ResultEntry& l : game.losers)
      if (decode_(l.name) == name) return 'L';
    return 0;
  };
  for (const PlayerResult& p : game.players) {
    const std::string& name = names[static_cast<size_t>(p.slot)];
    PlayerRecord& record = byName_[name];
    // Two slots of one name in a game are one game.
    if (!record.games.empty() && record.games.back().game == game.number) {
      PlayerGame& same = record.games.back();
      same.kills += p.kills;
      same.deaths += p.deaths;
      same.score += p.score;
    } else {
      record.games.push_back({game.number, p.kills, p.deaths, p.score, sideOf(name)});
    }
    for (const WeaponCount& w : p.weapons) record.weapons[decode_(w.weapon)] += w.count;
    for (const WeaponCount& w : p.killed_by) record.killedBy[decode_(w.weapon)] += w.count;
  }
  for (size_t a = 0; a < game.frags.size(); ++a) {
    for (size_t v = 0; v < game.frags[a].size(); ++v) {
      const int64_t count = game.frags[a][v];
      if (count == 0 || a + 1 >= names.size() || v + 1 >= names.size() || names[a + 1] == names[v + 1]) continue;
      byName_[names[a + 1]].victims[names[v + 1]] += count;
      byName_[names[v + 1]].killers[names[a + 1]] += count;
    }
  }
}

std::vector<std::pair<std::string, int64_t>> MostFirst(const std::map<std::string, int64_t>& counts) {
  std::vector<std::pair<std::string, int64_t>> sorted(counts.begin(), counts.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return sorted;
}

}  // namespace fragtally::report
