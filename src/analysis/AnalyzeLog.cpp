#include "AnalyzeLog.h"

#include <array>
#include <cmath>
#include <cstring>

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

// The fields a kill line uses, counted from the right: 2, 7 and 11.
struct KillFields {
  std::string_view means;
  std::string_view attacker;
  std::string_view victim;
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
  return KillFields{field(2), field(7), field(11)};
}

// The slots of the game being analysed, found by id without a scan; kept
// in step with the game's own slot table, which stays the record.
class SlotIndex {
 public:
  void Reset() { slot_.fill(kNoSlot); }
  int Find(int id) const { return slot_[static_cast<size_t>(id)]; }
  int Open(Game& game, int id) { return slot_[static_cast<size_t>(id)] = game.OpenSlot(id); }

 private:
  std::array<int, 256> slot_{};
};

}  // namespace

bool AnalyzeLog(GameTables& tables, std::string_view LogText, int64_t L,
                const ProgressStep& progress) {
  // The pass books into fresh tables: games of an earlier log must never
  // mix with this one. The window state beside the tables stays.
  GameTables fresh;
  fresh.LogPath = std::move(tables.LogPath);
  fresh.AppPath = std::move(tables.AppPath);
  fresh.VersionText = std::move(tables.VersionText);
  fresh.LevelshotsFound = tables.LevelshotsFound;
  tables = std::move(fresh);
  tables.CurrentGame = 1;
  tables.ReadPos = 1;

  const char* const text = LogText.data();
  const int64_t length = std::min<int64_t>(L, static_cast<int64_t>(LogText.size()));

  SlotIndex slots;
  slots.Reset();
  Game* game = &tables.game(0);

  while (tables.ReadPos < length) {
    if (progress && !progress(tables.ReadPos, L)) return false;

    const int64_t start = tables.ReadPos - 1;  // 0-based
    const void* lf = std::memchr(text + start, '\n', static_cast<size_t>(length - start));
    const int64_t end = lf ? static_cast<const char*>(lf) - text : length;
    const std::string_view line(text + start, static_cast<size_t>(end - start));
    tables.ReadPos = end + 2;

    const LineHead head = CutLineHead(line);
    const std::string_view word = head.eventWord;
    if (word.empty()) continue;

    if (word.size() == 1) {
      switch (word[0]) {
        case 'J': {
          auto id = GetParam(2, line);
          if (!id) break;
          auto value = ReadId(*id, 0, 255);
          if (!value || slots.Find(*value) != kNoSlot) break;
          const int n = slots.Open(*game, *value);
          PlayerSlot& slot = game->Slot(n);
          slot.PlayerName = *GetParam(1, line);
          slot.JoinTime = head.timeStamp;
          break;
        }
        case 'Q': {
          auto id = GetParam(2, line);
          if (!id) break;
          auto value = ReadId(*id, -32768, 32767);
          if (!value) break;
          const int n = *value >= 0 && *value <= 255 ? slots.Find(*value) : kNoSlot;
          game->Slot(n).QuitTime = head.timeStamp;
          break;
        }
        case 'K': {
          auto fields = CutKillFields(line);
          if (!fields) break;
          auto attacker = ReadId(fields->attacker, -1, 255);
          auto victim = ReadId(fields->victim, 0, 255);
          if (!attacker || !victim) break;
          if (*attacker != -1 && slots.Find(*attacker) == kNoSlot) slots.Open(*game, *attacker);
          if (slots.Find(*victim) == kNoSlot) slots.Open(*game, *victim);
          const int vs = slots.Find(*victim);
          if (*victim != *attacker && *attacker != -1 && fields->means != "MOD_SUICIDE") {
            game->AddFrag(slots.Find(*attacker), vs);
          }
          ++game->Slot(vs).Deaths;
          break;
        }
        default:
          break;
      }
      continue;
    }

    if (word == "InitGame") {
      game = &tables.OpenGame();
      slots.Reset();
      game->StartTime = head.timeStamp;
      game->GameName = ReadKey(line, "gamename");
      game->GameType = ReadKey(line, "g_gametype");
      game->MapName = ReadKey(line, "mapname");
    } else if (word == "ShutdownGame" || word == "RestartGame") {
      game->EndTime = head.timeStamp;
      for (int s = 1; s <= game->PlayerCount(); ++s) {
        if (game->Slot(s).QuitTime.empty()) game->Slot(s).QuitTime = game->EndTime;
      }
    }
  }
  return true;
}

}  // namespace fragtally
