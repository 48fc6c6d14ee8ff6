#include "LogAnalyzer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "LineCutter.h"
#include "LineRules.h"
#include "TextHelpers.h"

namespace fragtally {

// The fields a kill line uses, counted from the right.
struct KillFields {
  std::string_view place;         // 1: hit location
  std::string_view means;         // 2: means of death
  std::string_view weapon;        // 4
  std::string_view attackerName;  // 5
  std::string_view attackerTeam;  // 6
  std::string_view attacker;      // 7: id
  std::string_view victimName;    // 9
  std::string_view victimTeam;    // 10
  std::string_view victim;        // 11: id
};

namespace {

// An id read by the general number rule: rounded to the nearest whole
// number, a half to the even neighbour. Unknown outside [low, high].
std::optional<int> ReadIdAsNumber(std::string_view field, int low, int high) {
  const double rounded = std::nearbyint(LeadingNumber(field));
  if (!(rounded >= low && rounded <= high)) return std::nullopt;  // NaN fails too
  return static_cast<int>(rounded);
}

// An id as the line gives it. Nearly every id is a few plain digits, or the
// "-1" of a kill by the world; those need no general number reading.
inline std::optional<int> ReadId(std::string_view field, int low, int high) {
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
  return ReadIdAsNumber(field, low, high);
}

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

// The fields of a kill line from the positions of its first semicolons
// (found of them, at most kKillFields); none when it has too few.
template <typename Offset>
std::optional<KillFields> KillFieldsAt(std::string_view line, const Offset* semi, int found) {
  if (found == kKillFields) {
    line = line.substr(0, semi[kKillFields - 1]);  // drop the appended fields
    --found;
  }
  if (found < 10) return std::nullopt;
  const char* const text = line.data();
  if (found == kKillFields - 1) {
    // A stock line: field n from the right is field 13 - n from the left.
    auto between = [&](size_t left, size_t right) { return std::string_view(text + left + 1, right - left - 1); };
    return KillFields{std::string_view(text + semi[11] + 1, line.size() - semi[11] - 1),
                      between(semi[10], semi[11]),
                      between(semi[8], semi[9]),
                      between(semi[7], semi[8]),
                      between(semi[6], semi[7]),
                      between(semi[5], semi[6]),
                      between(semi[3], semi[4]),
                      between(semi[2], semi[3]),
                      between(semi[1], semi[2])};
  }
  auto field = [&](int n) {
    // Field n lies between the n-th and the (n-1)-th ";" from the right.
    const size_t end = n == 1 ? line.size() : semi[found - n + 1];
    const size_t begin = n <= found ? semi[found - n] + 1 : 0;
    return std::string_view(line.data() + begin, end - begin);
  };
  return KillFields{field(1), field(2), field(4), field(5), field(6), field(7), field(9), field(10), field(11)};
}

std::optional<KillFields> CutKillFields(std::string_view line) {
  std::array<size_t, kKillFields> semi{};
  return KillFieldsAt(line, semi.data(), FindSemicolons(line, semi.data(), kKillFields));
}

// Whether a field is a given word; with the word's length known, the
// comparison compiles to a few loads instead of a call.
template <size_t N>
inline bool Is(std::string_view field, const char (&word)[N]) {
  return field.size() == N - 1 && std::memcmp(field.data(), word, N - 1) == 0;
}

// The same for a word of up to 16 bytes, where 16 bytes can be read from
// the field's start: two words compared, and no branch on the outcome,
// which follows no pattern from one kill line to the next.
template <size_t N>
inline bool IsReadable(std::string_view field, const char (&word)[N], const char* readableEnd) {
  static_assert(N - 1 <= 16, "two words at most");
  if constexpr (std::endian::native != std::endian::little) {
    return Is(field, word);
  } else {
    if (readableEnd == nullptr || readableEnd - field.data() < 16) return Is(field, word);
    auto expected = [&] {
      std::array<uint64_t, 2> w{};
      for (size_t i = 0; i + 1 < N; ++i) w[i / 8] |= uint64_t{static_cast<unsigned char>(word[i])} << (8 * (i % 8));
      return w;
    };
    constexpr auto keep = [](size_t i) {
      const size_t bytes = N - 1 > 8 * i ? N - 1 - 8 * i : 0;
      return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
    };
    uint64_t w0, w1;
    std::memcpy(&w0, field.data(), 8);
    std::memcpy(&w1, field.data() + 8, 8);
    const std::array<uint64_t, 2> e = expected();
    const unsigned same =
        unsigned{(w0 & keep(0)) == e[0]} & unsigned{(w1 & keep(1)) == e[1]} & unsigned{field.size() == N - 1};
    return same != 0;
  }
}

// The time stamp without the blanks around it.
std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Later servers open a game with a bare "InitGame", no colon and no
// settings; the line has no event word by the general rule. Its time stamp
// when the line is one.
std::optional<std::string_view> BareOpening(std::string_view line) {
  const size_t s = line.size() > 2 ? line.find(' ', 2) : std::string_view::npos;
  if (s == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(s + 1);
  rest = rest.substr(0, rest.find_last_not_of(' ') + 1);
  if (rest != "InitGame") return std::nullopt;
  return TrimSpaces(line.substr(0, s));
}

// An id of a kill line. Such a field is followed by at least six more
// bytes of its line (the fields after it), so its first three bytes can be
// read whatever its length. Ids of one, two and three digits come mixed in
// any order, so the usual id is read without a branch on its length.
inline std::optional<int> ReadKillId(std::string_view field, int low, int high) {
  const auto* f = reinterpret_cast<const unsigned char*>(field.data());
  const unsigned d0 = f[0] - unsigned{'0'};
  const unsigned d1 = f[1] - unsigned{'0'};
  const unsigned d2 = f[2] - unsigned{'0'};
  const size_t n = field.size();
  const unsigned one = n == 1, two = n == 2, three = n == 3;
  const unsigned plain =
      (one & (d0 < 10)) | (two & (d0 < 10) & (d1 < 10)) | (three & (d0 < 10) & (d1 < 10) & (d2 < 10));
  const unsigned value = one * d0 + two * (d0 * 10 + d1) + three * (d0 * 100 + d1 * 10 + d2);
  if (plain != 0) {
    if (static_cast<int>(value) > high) return std::nullopt;
    return static_cast<int>(value);  // never below 0, and low is 0 or less
  }
  if (n == 2 && f[0] == '-' && f[1] == '1' && low <= -1) return -1;  // killed by the world
  return ReadId(field, low, high);
}

void AddTally(std::vector<WeaponTally>& tallies, WeaponId weapon) {
  for (WeaponTally& t : tallies) {
    if (t.weapon == weapon) {
      ++t.count;
      return;
    }
  }
  // A player dies by a handful of weapons: room for them at once.
  if (tallies.empty()) tallies.reserve(8);
  tallies.push_back({weapon, 1});
}

}  // namespace

void QuitTimeChange::Quit(std::string_view time) {
  kind_ = Kind::Set;
  time_ = time;
}

void QuitTimeChange::Close(std::string_view time) {
  if (time.empty()) return;  // filling with nothing changes nothing
  if (kind_ == Kind::None) {
    kind_ = Kind::Fill;
    time_ = time;
  } else if (kind_ == Kind::Set && time_.empty()) {
    time_ = time;
  }
}

void QuitTimeChange::ApplyTo(std::string& quitTime) const {
  if (kind_ == Kind::Set || (kind_ == Kind::Fill && quitTime.empty())) quitTime = time_;
}

LogAnalyzer::LogAnalyzer(GameTables& tables, AnalyzerOptions options) : tables_(tables), options_(options) {
  tables_.Clear();
  game_ = &tables_.game(0);
  slotOfId_.fill(kNoSlot);
}

LogAnalyzer::LogAnalyzer(GameTables& tables, AnalyzerOptions options, Position position)
    : tables_(tables), options_(options) {
  game_ = &tables_.game(tables_.GameCount);
  bytesFed_ = position.bytesFed;
  endedGames_ = position.endedGames;
  carry_ = std::move(position.unfinishedLine);
  if (carry_.size() > kMaxLineBytes) carry_.resize(kMaxLineBytes);
  carryOffset_ = position.unfinishedLineStart >= 0 ? position.unfinishedLineStart
                                                   : bytesFed_ - static_cast<int64_t>(carry_.size());
  quiet_ = position.quietSinceOpening;
  // The current game's indexes, as booking its lines would have left them.
  slotOfId_.fill(kNoSlot);
  for (int s = 1; s <= game_->PlayerCount(); ++s) slotOfId_[static_cast<size_t>(game_->Slot(s).SlotId)] = s;
  const std::vector<CellTally>& cells = game_->CellTallies();
  for (size_t i = 0; i < cells.size(); ++i) {
    const CellTally& cell = cells[i];
    if (!options_.killsByVictim && cell.weapon < kIndexedWeapons) {
      killsAt_.At(cell.attacker, cell.weapon) = static_cast<uint32_t>(i + 1);
      cellNext_.push_back(0);
      continue;
    }
    uint32_t& first = FirstTallyOfCell(cell.attacker, cell.victim);
    cellNext_.push_back(first);
    first = static_cast<uint32_t>(i + 1);
  }
  for (int s = 0; s <= game_->PlayerCount(); ++s) {
    const std::vector<WeaponTally>& tallies = game_->Slot(s).KilledBy;
    for (size_t i = 0; i < tallies.size() && i < 0xFFFF; ++i) {
      const WeaponId weapon = tallies[i].weapon;
      if (weapon >= kIndexedWeapons) continue;
      killedByAt_.At(s, weapon) = static_cast<uint16_t>(i + 1);
    }
  }
}

void LogAnalyzer::Feed(std::string_view piece) {
  if (piece.empty()) return;  // an empty view may have no data pointer at all
  const int64_t offset = bytesFed_;
  bytesFed_ += static_cast<int64_t>(piece.size());
  const char* p = piece.data();
  const char* const end = p + piece.size();
  if (!carry_.empty()) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* lineEnd = lf != nullptr ? static_cast<const char*>(lf) : end;
    // What goes past the kept part of the line is skipped.
    carry_.append(p, std::min(static_cast<size_t>(lineEnd - p), kMaxLineBytes - carry_.size()));
    if (lf == nullptr) return;
    pieceBegin_ = nullptr;
    BookLine(carry_);
    RecordPendingNames();  // before the carried line is let go
    carry_.clear();
    p = static_cast<const char*>(lf) + 1;
  }
  pieceBegin_ = piece.data();
  pieceOffset_ = offset;
  readableEnd_ = end;
  while (p < end) {
    const char* next = p;
    const size_t n = CutLines(p, end, cuts_.data(), cuts_.size(), &next);
    for (size_t i = 0; i < n; ++i) BookCutLine(cuts_[i]);
    p = next;
    if (n < cuts_.size()) break;  // what is left is an unfinished line
  }
  readableEnd_ = nullptr;
  pieceBegin_ = nullptr;
  RecordPendingNames();  // the piece is the caller's, and only for this call
  if (p < end) {
    carry_.assign(p, std::min(static_cast<size_t>(end - p), kMaxLineBytes));
    carryOffset_ = offset + (p - piece.data());
  }
}

void LogAnalyzer::Finish() {
  pieceBegin_ = nullptr;
  if (carry_.size() >= 2) BookLine(carry_);
  RecordPendingNames();
  carry_.clear();
}

void LogAnalyzer::BookLine(std::string_view line) {
  if (line.size() > kMaxLineBytes) line = line.substr(0, kMaxLineBytes);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF line ends
  const LineHead head = CutLineHead(line);
  const std::string_view word = head.eventWord;
  if (word.empty()) {
    if (const auto stamp = BareOpening(line)) BookInitGame(line, *stamp);
    return;
  }
  if (word != "InitGame") quiet_ = false;
  if (word.size() == 1) {
    switch (word[0]) {
      case 'J':
        BookJoin(line, head.timeStamp);
        break;
      case 'Q':
        BookQuit(line, head.timeStamp);
        break;
      case 'K':
        if (const auto fields = CutKillFields(line)) BookKill(*fields);
        break;
      case 'W':
        BookResult(line, game_->Winners);
        break;
      case 'L':
        BookResult(line, game_->Losers);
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

void LogAnalyzer::BookCutLine(const CutLine& cut) {
  // Most lines are read from their cuts alone; any line whose shape is not
  // the usual one goes the general way, so both agree on every line.
  const std::string_view whole(cut.text, cut.size);
  if (!cut.cut || cut.space == kNotFound) return BookLine(whole);
  std::string_view line = whole;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The event word starts right after the stamp's space; one that starts
  // with no event's first letter is no event, and the line is skipped.
  const size_t s = cut.space;
  if (s + 1 >= line.size()) return;
  const char letter = line[s + 1];
  if (letter != 'K' && letter != 'J' && letter != 'Q') {
    // Right after a game-opening line any event matters, since a repeated
    // opening line then opens no game. Result lines are few; other words
    // starting with their letters ("Weapon") are many, and skipped here.
    const bool result =
        (letter == 'W' || letter == 'L') && (s + 2 >= line.size() || line[s + 2] == ';' || line[s + 2] == ':');
    if (letter == 'I' || letter == 'S' || letter == 'R' || result || quiet_) BookLine(whole);
    return;
  }
  // A one-letter word ends at the first ";" from the fifth character on.
  int first = 0;
  while (first < cut.semicolons && cut.semicolon[first] < 4) ++first;
  if (first == cut.semicolons || cut.semicolon[first] != s + 2) return BookLine(whole);
  quiet_ = false;
  if (letter == 'K') {
    if (const auto fields = KillFieldsAt(line, cut.semicolon, cut.semicolons)) BookKill(*fields);
  } else if (letter == 'J') {
    BookJoin(line, TrimSpaces(line.substr(0, s)));
  } else {
    BookQuit(line, TrimSpaces(line.substr(0, s)));
  }
}

void LogAnalyzer::BookInitGame(std::string_view line, std::string_view time) {
  RecordPendingNames();  // into the game they were named in
  if (continuation_ != nullptr && tables_.GameCount == 0) continuation_->anyEvent = !quiet_;
  if (quiet_ && tables_.GameCount > 0 && time == game_->StartTime) {
    // Many servers write the opening line twice; the second one names
    // the same game and may fill in what the first left out.
    quiet_ = false;
    if (continuation_ != nullptr && tables_.GameCount == 1) continuation_->firstGameRepeated = true;
    for (auto [key, value] : {std::pair{"gamename", &Game::GameName}, std::pair{"g_gametype", &Game::GameType},
                              std::pair{"mapname", &Game::MapName}, std::pair{"sv_hostname", &Game::ServerName}}) {
      if (const std::string_view read = ReadKey(line, key); !read.empty()) (*game_).*value = read;
    }
    return;
  }
  if (endedGames_ < tables_.GameCount) EndGame(tables_.GameCount);
  ForgetTallies();
  // The game before is complete: give back what its tables reserved, when
  // that is more than a little.
  const size_t cellCount = game_->CellTallies().size();
  const int playersBefore = game_->PlayerCount();
  game_->Trim();
  game_ = &tables_.OpenGame();
  game_->StartOffset = pieceBegin_ != nullptr ? pieceOffset_ + (line.data() - pieceBegin_) : carryOffset_;
  game_->KillsTallied = options_.tallyKills;
  game_->KillsByVictim = options_.killsByVictim;
  // Games of a log are much alike: room for the cells of the game before
  // saves growing the table kill by kill.
  if (options_.tallyKills) game_->CellTallies().reserve(cellCount + cellCount / 16);
  game_->ReserveSlots(playersBefore);
  slotOfId_.fill(kNoSlot);
  lastNames_.clear();
  cellNext_.clear();
  game_->StartTime = time;
  game_->GameName = ReadKey(line, "gamename");
  game_->GameType = ReadKey(line, "g_gametype");
  game_->MapName = ReadKey(line, "mapname");
  game_->ServerName = ReadKey(line, "sv_hostname");
  quiet_ = true;
}

void LogAnalyzer::BookGameEnd(std::string_view time) {
  if (continuation_ != nullptr && tables_.GameCount == 0) {
    continuation_->closed = true;
    for (int id = 0; id < kIds; ++id) {
      if (SlotOf(id) == kNoSlot) continuation_->ids[static_cast<size_t>(id)].beforeOpen.Close(time);
    }
  }
  if (continuation_ != nullptr && tables_.GameCount == 0 && continuation_->firstClose.empty()) {
    continuation_->firstClose = time;
  }
  game_->EndTime = time;
  for (int s = 1; s <= game_->PlayerCount(); ++s) {
    if (game_->Slot(s).QuitTime.empty()) game_->Slot(s).QuitTime = game_->EndTime;
  }
  if (endedGames_ < tables_.GameCount) EndGame(tables_.GameCount);
}

void LogAnalyzer::ForgetTallies() {
  // Only the entries of the game's own tallies: the indexes are as large as
  // the most slots any game had, most of them unused by a usual game.
  for (const CellTally& cell : game_->CellTallies()) {
    if (!options_.killsByVictim && cell.weapon < kIndexedWeapons) {
      killsAt_.At(cell.attacker, cell.weapon) = 0;
    } else {
      FirstTallyOfCell(cell.attacker, cell.victim) = 0;
    }
  }
  for (int s = 0; s <= game_->PlayerCount(); ++s) {
    const std::vector<WeaponTally>& tallies = game_->Slot(s).KilledBy;
    for (size_t i = 0; i < tallies.size() && i < 0xFFFF; ++i) {
      if (tallies[i].weapon < kIndexedWeapons) killedByAt_.At(s, tallies[i].weapon) = 0;
    }
  }
}

void LogAnalyzer::EndGame(int64_t g) {
  endedGames_ = g;
  if (onGameEnded) onGameEnded(g);
}

void LogAnalyzer::BookJoin(std::string_view line, std::string_view time) {
  const auto id = GetParam(2, line);
  if (!id) return;
  const auto value = ReadId(*id, 0, 255);
  if (!value) {
    ++tables_.OutOfRangeIdLines;
    return;
  }
  if (continuation_ != nullptr && tables_.GameCount == 0) continuation_->joined.set(static_cast<size_t>(*value));
  const std::string_view name = *GetParam(1, line);
  if (const int s = SlotOf(*value); s != kNoSlot) {
    PlayerSlot& slot = game_->Slot(s);
    // A slot a kill line opened has no name to tell players apart by, and
    // a player still present may send a join line again: neither changes
    // anything. Another name is another player, given the freed id.
    if (slot.PlayerName.empty() || (slot.PlayerName == name && slot.QuitTime.empty())) return;
    if (slot.PlayerName == name) {
      slot.QuitTime.clear();  // back after quitting; the next quit or the game's end sets it again
      UseName(s, name);
      return;
    }
    if (game_->PlayerCount() >= kMaxSlots) return;
  }
  const int s = OpenSlot(*value);
  PlayerSlot& slot = game_->Slot(s);
  slot.PlayerName = name;
  slot.JoinTime = time;
  UseName(s, name);
}

void LogAnalyzer::UseNewName(int s, std::string_view name) {
  if (static_cast<size_t>(s) >= lastNames_.size()) lastNames_.resize(static_cast<size_t>(s) + 1);
  LastName& last = lastNames_[static_cast<size_t>(s)];
  if (name.size() <= kShortText) {
    last.words = WordsOf(name);
  } else {
    if (last.size == name.size() && last.longer == name) return;
    last.longer = name;
  }
  last.size = name.size();
  NameList& used = game_->NamesOf(s);
  std::string bare = RemoveTags(name);
  if (!options_.killsByVictim) {
    used.names.assign(1, std::move(bare));
    used.last = 0;
    return;
  }
  const auto at = std::find(used.names.begin(), used.names.end(), bare);
  used.last = static_cast<size_t>(at - used.names.begin());
  if (at == used.names.end()) used.names.push_back(std::move(bare));
}

void LogAnalyzer::RecordPendingNames() {
  for (const int s : pendingSlots_) {
    std::string_view& pending = pendingNames_[static_cast<size_t>(s)];
    RecordName(s, pending);
    pending = {};
  }
  pendingSlots_.clear();
}

void LogAnalyzer::BookResult(std::string_view line, std::vector<ResultLine>& side) {
  // W;team;guid;name, and real servers go on with guid;name for every
  // other player of the side. A name may hold ";": a field of digits
  // starts the next player only when a name field follows it.
  const size_t word = line.find(';');
  const size_t team = word == std::string_view::npos ? word : line.find(';', word + 1);
  if (team == std::string_view::npos || line.find(';', team + 1) == std::string_view::npos) return;
  const std::string teamName(line.substr(word + 1, team - word - 1));
  std::vector<std::string_view> fields;
  for (size_t at = team + 1;;) {
    const size_t end = line.find(';', at);
    fields.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  auto digits = [](std::string_view f) {
    return !f.empty() && f.find_first_not_of("0123456789") == std::string_view::npos;
  };
  for (size_t i = 0; i + 1 < fields.size();) {
    const char* const begin = fields[i + 1].data();
    size_t last = i + 1;  // the name's last field
    while (last + 1 < fields.size() && !(digits(fields[last + 1]) && last + 2 < fields.size())) ++last;
    const char* const end = fields[last].data() + fields[last].size();
    side.push_back({teamName, std::string(begin, static_cast<size_t>(end - begin))});
    i = last + 1;
  }
}

void LogAnalyzer::BookQuit(std::string_view line, std::string_view time) {
  const auto id = GetParam(2, line);
  if (!id) return;
  const auto value = ReadId(*id, -32768, 32767);
  if (!value) return;
  const int n = *value >= 0 && *value <= 255 ? SlotOf(*value) : kNoSlot;
  const std::string_view name = *GetParam(1, line);
  if (continuation_ != nullptr && tables_.GameCount == 0) RecordQuit(*value, n, time, name);
  game_->Slot(n).QuitTime = time;
  if (n != kNoSlot) UseName(n, name);
}

void LogAnalyzer::BookKill(const KillFields& fields) {
  const auto attacker = ReadKillId(fields.attacker, -1, 255);
  const auto victim = ReadKillId(fields.victim, -1, 255);
  if (!attacker || !victim) {
    ++tables_.OutOfRangeIdLines;
    return;
  }
  // A victim of -1 is the world's own id (a vehicle or an object that was
  // destroyed): no player, so nothing to book and nothing out of range.
  if (*victim == -1) return;
  // The attacker's slot opens first, so it gets the lower number.
  if (*attacker != -1 && SlotOf(*attacker) == kNoSlot) OpenSlot(*attacker);
  if (SlotOf(*victim) == kNoSlot) OpenSlot(*victim);
  const int vs = SlotOf(*victim);
  PlayerSlot& victimSlot = game_->Slot(vs);
  ++victimSlot.Deaths;
  if (!options_.tallyKills) return;
  UseName(vs, fields.victimName);
  if (*attacker != -1) UseName(SlotOf(*attacker), fields.attackerName);

  const WeaponId weapon = Weapon(fields.weapon);
  if (options_.killsByVictim) TallyKilledBy(vs, weapon);
  if (*victim == *attacker || *attacker == -1 || IsReadable(fields.means, "MOD_SUICIDE", readableEnd_)) return;
  const int as = SlotOf(*attacker);
  if (options_.killsByVictim) {
    TallyCell(as, vs, weapon);
  } else {
    TallyKill(as, weapon);
  }
  PlayerSlot& attackerSlot = game_->Slot(as);
  attackerSlot.Headshots += int64_t{IsReadable(fields.place, "head", readableEnd_)} |
                            int64_t{IsReadable(fields.means, "MOD_HEAD_SHOT", readableEnd_)};
  if (!fields.attackerTeam.empty() && fields.attackerTeam == fields.victimTeam) ++attackerSlot.TeamKills;
}

void LogAnalyzer::RecordQuit(int id, int slot, std::string_view time, std::string_view name) {
  std::vector<ContinuedGame::SlotZeroQuit>& zero = continuation_->slotZeroQuits;
  if (slot != kNoSlot) {
    continuation_->ids[static_cast<size_t>(id)].quitAfterOpen = true;
  } else if (id >= 0 && id <= 255) {
    ContinuedGame::ById& before = continuation_->ids[static_cast<size_t>(id)];
    before.beforeOpen.Quit(time);
    if (options_.tallyKills && !name.empty()) {
      std::string bare = RemoveTags(name);
      const auto at = std::find(before.quitNames.begin(), before.quitNames.end(), bare);
      before.lastQuitName = static_cast<size_t>(at - before.quitNames.begin());
      if (at == before.quitNames.end()) before.quitNames.push_back(std::move(bare));
    }
    std::erase_if(zero, [id](const ContinuedGame::SlotZeroQuit& q) { return q.id == id; });
    zero.push_back({id, std::string(time)});
  } else {
    zero.clear();
    zero.push_back({-1, std::string(time)});
  }
}

inline WeaponId LogAnalyzer::Weapon(std::string_view name) {
  // A log names few weapons; a small cache finds nearly every one without
  // hashing the whole name: a name of up to 32 bytes is four words.
  const size_t size = name.size();
  if (size == 0 || size > kShortText) return tables_.InternWeapon(name);
  const ShortText words = WordsOf(name);
  const auto [w0, w1, w2, w3] = words;
  const uint64_t mixed =
      (w0 ^ (w1 * 0x9E3779B97F4A7C15ULL) ^ (w2 * 0xBF58476D1CE4E5B9ULL) ^ (w3 * 0x94D049BB133111EBULL) ^ size) *
      0xC2B2AE3D27D4EB4FULL;
  WeaponCacheEntry& entry = weaponCache_[mixed >> (64 - kWeaponCacheBits)];
  if (entry.size == size && entry.word[0] == w0 && entry.word[1] == w1 && entry.word[2] == w2 && entry.word[3] == w3) {
    return entry.weapon;
  }
  return CacheWeapon(entry, name, words);
}

WeaponId LogAnalyzer::CacheWeapon(WeaponCacheEntry& entry, std::string_view name, const ShortText& words) {
  entry = {words, static_cast<uint32_t>(name.size()), tables_.InternWeapon(name)};
  return entry.weapon;
}

void LogAnalyzer::TallyKilledBy(int slot, WeaponId weapon) {
  std::vector<WeaponTally>& tallies = game_->Slot(slot).KilledBy;
  if (weapon >= kIndexedWeapons) return AddTally(tallies, weapon);
  uint16_t& at = killedByAt_.At(slot, weapon);
  if (at != 0) {
    ++tallies[at - 1u].count;
    return;
  }
  if (tallies.size() >= 0xFFFF) return AddTally(tallies, weapon);  // past what the index holds
  if (tallies.empty()) tallies.reserve(8);
  tallies.push_back({weapon, 1});
  at = static_cast<uint16_t>(tallies.size());
}

template <typename Position>
void LogAnalyzer::SlotWeaponIndex<Position>::Grow(int slot, int weapon) {
  const int indexed = static_cast<int>(kIndexedWeapons);
  const int stride = std::max(stride_, std::min(std::max({weapon + 1, 2 * stride_, 8}), indexed));
  // Rows grow by half as many again at least: a game's slots come one by one.
  const int rows = slot < rows_ ? rows_ : std::max({slot + 1, rows_ + rows_ / 2, 16});
  std::vector<Position> grown(static_cast<size_t>(rows) * static_cast<size_t>(stride), Position{0});
  for (int r = 0; r < rows_; ++r) {
    std::copy_n(at_.begin() + static_cast<ptrdiff_t>(r) * stride_, stride_,
                grown.begin() + static_cast<ptrdiff_t>(r) * stride);
  }
  at_ = std::move(grown);
  stride_ = stride;
  rows_ = rows;
}

uint32_t& LogAnalyzer::FirstTallyOfCell(int attacker, int victim) {
  if (attacker >= cellStride_ || victim >= cellStride_) GrowCellIndex(attacker, victim);
  return cellFirst_[static_cast<size_t>(attacker) * static_cast<size_t>(cellStride_) + static_cast<size_t>(victim)];
}

void LogAnalyzer::GrowCellIndex(int attacker, int victim) {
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

int LogAnalyzer::OpenSlot(int id) { return slotOfId_[static_cast<size_t>(id)] = game_->OpenSlot(id); }

void LogAnalyzer::TallyCell(int attacker, int victim, WeaponId weapon) {
  std::vector<CellTally>& cells = game_->CellTallies();
  uint32_t& first = FirstTallyOfCell(attacker, victim);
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

inline void LogAnalyzer::TallyKill(int attacker, WeaponId weapon) {
  if (weapon >= kIndexedWeapons) return TallyCell(attacker, kNoSlot, weapon);
  uint32_t& at = killsAt_.At(attacker, weapon);
  if (at == 0) return AddKillTally(attacker, weapon, at);
  uint32_t& count = game_->CellTallies()[at - 1].count;
  if (count != std::numeric_limits<uint32_t>::max()) ++count;
}

void LogAnalyzer::AddKillTally(int attacker, WeaponId weapon, uint32_t& at) {
  std::vector<CellTally>& cells = game_->CellTallies();
  cells.push_back({static_cast<uint16_t>(attacker), static_cast<uint16_t>(kNoSlot), weapon, 1});
  cellNext_.push_back(0);  // in step with the cells; no chain runs through it
  at = static_cast<uint32_t>(cells.size());
}

namespace {

// Whether a game booked again from its lines says what the tables say of
// it, kill tallies aside.
bool SameGameWithoutTallies(const Game& a, const Game& b) {
  if (std::tie(a.StartTime, a.EndTime, a.GameName, a.GameType, a.MapName, a.ServerName) !=
          std::tie(b.StartTime, b.EndTime, b.GameName, b.GameType, b.MapName, b.ServerName) ||
      a.PlayerCount() != b.PlayerCount()) {
    return false;
  }
  for (int s = 0; s <= a.PlayerCount(); ++s) {
    const PlayerSlot& x = a.Slot(s);
    const PlayerSlot& y = b.Slot(s);
    if (std::tie(x.SlotId, x.PlayerName, x.JoinTime, x.QuitTime, x.Deaths) !=
        std::tie(y.SlotId, y.PlayerName, y.JoinTime, y.QuitTime, y.Deaths)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<GameTables> CountGameKills(std::string_view text) {
  auto counted = std::make_unique<GameTables>();
  LogAnalyzer pass(*counted, AnalyzerOptions{.tallyKills = true});
  pass.Feed(text);
  // The text must open the game and hold no other: its lines, and only those.
  if (counted->GameCount != 1 || counted->game(0).PlayerCount() != 0 || counted->game(1).StartOffset != 0) {
    return nullptr;
  }
  return counted;
}

bool ApplyGameKills(GameTables& tables, int64_t g, GameTables& counted) {
  if (g < 1 || g > tables.GameCount || counted.GameCount != 1) return false;
  Game& into = tables.game(g);
  if (!SameGameWithoutTallies(counted.game(1), into)) return false;
  Game& from = counted.game(1);
  std::vector<WeaponId> weapons(counted.WeaponCount());
  for (size_t w = 0; w < weapons.size(); ++w) {
    weapons[w] = tables.InternWeapon(counted.WeaponName(static_cast<WeaponId>(w)));
  }
  for (int s = 0; s <= into.PlayerCount(); ++s) {
    PlayerSlot& slot = into.Slot(s);
    PlayerSlot& tallied = from.Slot(s);
    slot.Headshots = tallied.Headshots;
    slot.TeamKills = tallied.TeamKills;
    slot.KilledBy = std::move(tallied.KilledBy);
    for (WeaponTally& t : slot.KilledBy) t.weapon = weapons[t.weapon];
  }
  into.NameLists() = std::move(from.NameLists());
  std::vector<CellTally>& cells = into.CellTallies();
  cells = std::move(from.CellTallies());
  // Kept for as long as the log is open, as the pass keeps its games' cells.
  if (cells.capacity() - cells.size() > cells.size() / 8) cells.shrink_to_fit();
  for (CellTally& cell : cells) cell.weapon = weapons[cell.weapon];
  into.KillsTallied = true;
  return true;
}

bool TallyGameKills(GameTables& tables, int64_t g, std::string_view text) {
  if (g < 1 || g > tables.GameCount) return false;
  const std::unique_ptr<GameTables> counted = CountGameKills(text);
  return counted != nullptr && ApplyGameKills(tables, g, *counted);
}

}  // namespace fragtally
