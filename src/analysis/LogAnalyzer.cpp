#include "LogAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "LineRules.h"

namespace fragtally {

namespace {

// An id as the line gives it: rounded to the nearest whole number, a half
// to the even neighbour. Unknown when it falls outside [low, high].
std::optional<int> ReadId(std::string_view field, int low, int high) {
  // Nearly every id is a few plain digits, or the "-1" of a kill by the
  // world; those need no general number reading.
  if (!field.empty() && field.size() <= 4) {
    const bool negative = field[0] == '-';
    size_t i = negative ? 1 : 0;
    int value = 0;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') value = value * 10 + (field[i++] - '0');
    if (i == field.size() && i > (negative ? 1u : 0u)) {
      if (negative) value = -value;
      if (value < low || value > high) return std::nullopt;
      return value;
    }
  }
  const double rounded = std::nearbyint(LeadingNumber(field));
  if (!(rounded >= low && rounded <= high)) return std::nullopt;  // NaN fails too
  return static_cast<int>(rounded);
}

// The fields a kill line uses, counted from the right.
struct KillFields {
  std::string_view place;         // 1: hit location
  std::string_view means;         // 2: means of death
  std::string_view weapon;        // 4
  std::string_view attackerTeam;  // 6
  std::string_view attacker;      // 7: id
  std::string_view victimTeam;    // 10
  std::string_view victim;        // 11: id
};

// A stock kill line has 13 fields. Server mods append more (positions,
// angles, stances) after them, which would move every field counted from
// the right; so only the first 13 fields are the line that is read.
constexpr int kKillFields = 13;

// Positions of the first `want` semicolons of the line, left to right.
// Kill lines are long and this walk is the pass's hottest loop, so where
// the processor allows it looks at 16 bytes at a time.
int FindSemicolons(std::string_view line, size_t* out, int want) {
  int found = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i semicolon = _mm_set1_epi8(';');
  for (; i + 16 <= line.size() && found < want; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, semicolon)));
    while (mask != 0 && found < want) {
      out[found++] = i + static_cast<size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
    }
  }
#endif
  for (; i < line.size() && found < want; ++i) {
    if (line[i] == ';') out[found++] = i;
  }
  return found;
}

std::optional<KillFields> CutKillFields(std::string_view line) {
  std::array<size_t, kKillFields> semi{};
  int found = FindSemicolons(line, semi.data(), kKillFields);
  if (found == kKillFields) {
    line = line.substr(0, semi[kKillFields - 1]);  // drop the appended fields
    --found;
  }
  if (found < 10) return std::nullopt;
  auto field = [&](int n) {
    // Field n lies between the n-th and the (n-1)-th ";" from the right.
    const size_t end = n == 1 ? line.size() : semi[static_cast<size_t>(found - n + 1)];
    const size_t begin = n <= found ? semi[static_cast<size_t>(found - n)] + 1 : 0;
    return line.substr(begin, end - begin);
  };
  return KillFields{field(1), field(2), field(4), field(6), field(7), field(10), field(11)};
}

void AddTally(std::vector<WeaponTally>& tallies, WeaponId weapon) {
  for (WeaponTally& t : tallies) {
    if (t.weapon == weapon) {
      ++t.count;
      return;
    }
  }
  tallies.push_back({weapon, 1});
}

}  // namespace

LogAnalyzer::LogAnalyzer(GameTables& tables, AnalyzerOptions options)
    : tables_(tables), options_(options) {
  // The window state still kept beside the tables outlives the pass.
  GameTables fresh;
  fresh.CurrentGame = tables_.CurrentGame;
  fresh.LogPath = std::move(tables_.LogPath);
  fresh.AppPath = std::move(tables_.AppPath);
  fresh.VersionText = std::move(tables_.VersionText);
  fresh.LevelshotsFound = tables_.LevelshotsFound;
  tables_ = std::move(fresh);
  game_ = &tables_.game(0);
  slotOfId_.fill(kNoSlot);
}

void LogAnalyzer::Feed(std::string_view piece) {
  if (piece.empty()) return;  // an empty view may have no data pointer at all
  bytesFed_ += static_cast<int64_t>(piece.size());
  const char* p = piece.data();
  const char* const end = p + piece.size();
  if (!carry_.empty()) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (lf == nullptr) {
      carry_.append(p, static_cast<size_t>(end - p));
      return;
    }
    carry_.append(p, static_cast<size_t>(static_cast<const char*>(lf) - p));
    BookLine(carry_);
    carry_.clear();
    p = static_cast<const char*>(lf) + 1;
  }
  while (p < end) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (lf == nullptr) {
      carry_.assign(p, static_cast<size_t>(end - p));
      return;
    }
    BookLine(std::string_view(p, static_cast<size_t>(static_cast<const char*>(lf) - p)));
    p = static_cast<const char*>(lf) + 1;
  }
}

void LogAnalyzer::Finish() {
  if (carry_.size() >= 2) BookLine(carry_);
  carry_.clear();
}

void LogAnalyzer::BookLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF line ends
  const LineHead head = CutLineHead(line);
  const std::string_view word = head.eventWord;
  if (word.size() == 1) {
    switch (word[0]) {
      case 'J':
        BookJoin(line, head.timeStamp);
        break;
      case 'Q':
        BookQuit(line, head.timeStamp);
        break;
      case 'K':
        BookKill(line);
        break;
      default:
        break;
    }
  } else if (word == "InitGame") {
    BookInitGame(line, head.timeStamp);
  } else if (word == "ShutdownGame" || word == "RestartGame") {
    BookGameEnd(head.timeStamp);
  }
}

void LogAnalyzer::BookInitGame(std::string_view line, std::string_view time) {
  if (endedGames_ < tables_.GameCount) EndGame(tables_.GameCount);
  // The game before is complete: give back what its tables reserved.
  game_->CellTallies().shrink_to_fit();
  game_ = &tables_.OpenGame();
  slotOfId_.fill(kNoSlot);
  std::fill(cellFirst_.begin(), cellFirst_.end(), 0u);
  cellNext_.clear();
  game_->StartTime = time;
  game_->GameName = ReadKey(line, "gamename");
  game_->GameType = ReadKey(line, "g_gametype");
  game_->MapName = ReadKey(line, "mapname");
}

void LogAnalyzer::BookGameEnd(std::string_view time) {
  game_->EndTime = time;
  for (int s = 1; s <= game_->PlayerCount(); ++s) {
    if (game_->Slot(s).QuitTime.empty()) game_->Slot(s).QuitTime = game_->EndTime;
  }
  if (endedGames_ < tables_.GameCount) EndGame(tables_.GameCount);
}

void LogAnalyzer::EndGame(int64_t g) {
  endedGames_ = g;
  if (onGameEnded) onGameEnded(g);
}

void LogAnalyzer::BookJoin(std::string_view line, std::string_view time) {
  const auto id = GetParam(2, line);
  if (!id) return;
  const auto value = ReadId(*id, 0, 255);
  if (!value || SlotOf(*value) != kNoSlot) return;
  PlayerSlot& slot = game_->Slot(OpenSlot(*value));
  slot.PlayerName = *GetParam(1, line);
  slot.JoinTime = time;
}

void LogAnalyzer::BookQuit(std::string_view line, std::string_view time) {
  const auto id = GetParam(2, line);
  if (!id) return;
  const auto value = ReadId(*id, -32768, 32767);
  if (!value) return;
  const int n = *value >= 0 && *value <= 255 ? SlotOf(*value) : kNoSlot;
  game_->Slot(n).QuitTime = time;
}

void LogAnalyzer::BookKill(std::string_view line) {
  const auto fields = CutKillFields(line);
  if (!fields) return;
  const auto attacker = ReadId(fields->attacker, -1, 255);
  const auto victim = ReadId(fields->victim, 0, 255);
  if (!attacker || !victim) return;
  // The attacker's slot opens first, so it gets the lower number.
  if (*attacker != -1 && SlotOf(*attacker) == kNoSlot) OpenSlot(*attacker);
  if (SlotOf(*victim) == kNoSlot) OpenSlot(*victim);
  const int vs = SlotOf(*victim);
  PlayerSlot& victimSlot = game_->Slot(vs);
  ++victimSlot.Deaths;
  if (!options_.tallyKills) return;

  const WeaponId weapon = tables_.InternWeapon(fields->weapon);
  AddTally(victimSlot.KilledBy, weapon);
  if (*victim == *attacker || *attacker == -1 || fields->means == "MOD_SUICIDE") return;
  const int as = SlotOf(*attacker);
  TallyCell(as, vs, weapon);
  PlayerSlot& attackerSlot = game_->Slot(as);
  if (fields->place == "head" || fields->means == "MOD_HEAD_SHOT") ++attackerSlot.Headshots;
  if (!fields->attackerTeam.empty() && fields->attackerTeam == fields->victimTeam) ++attackerSlot.TeamKills;
}

int LogAnalyzer::OpenSlot(int id) { return slotOfId_[static_cast<size_t>(id)] = game_->OpenSlot(id); }

void LogAnalyzer::TallyCell(int attacker, int victim, WeaponId weapon) {
  if (attacker >= cellStride_ || victim >= cellStride_) {
    // Grow the index with the game's slots, keeping the cells met so far.
    const int stride = std::max({attacker + 1, victim + 1, cellStride_ * 2, 8});
    std::vector<uint32_t> grown(static_cast<size_t>(stride) * static_cast<size_t>(stride), 0u);
    for (int a = 0; a < cellStride_; ++a) {
      std::copy_n(cellFirst_.begin() + static_cast<ptrdiff_t>(a) * cellStride_, cellStride_,
                  grown.begin() + static_cast<ptrdiff_t>(a) * stride);
    }
    cellFirst_ = std::move(grown);
    cellStride_ = stride;
  }
  std::vector<CellTally>& cells = game_->CellTallies();
  uint32_t& first = cellFirst_[static_cast<size_t>(attacker) * static_cast<size_t>(cellStride_) +
                               static_cast<size_t>(victim)];
  for (uint32_t at = first; at != 0; at = cellNext_[at - 1]) {
    CellTally& cell = cells[at - 1];
    if (cell.weapon == weapon) {
      if (cell.count != std::numeric_limits<uint32_t>::max()) ++cell.count;
      return;
    }
  }
  cells.push_back({static_cast<uint16_t>(attacker), static_cast<uint16_t>(victim), weapon, 1});
  cellNext_.push_back(first);
  first = static_cast<uint32_t>(cells.size());
}

}  // namespace fragtally
