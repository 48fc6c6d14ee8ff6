#pragma once

// The analysis pass as an object that is fed a log in pieces of any size:
// a file read a buffer at a time, a pipe, a log that is still growing. It
// keeps what it needs between pieces (the unfinished last line, the game
// being filled, the id-to-slot index), so the tables come out the same
// wherever the pieces end.
//
// A line ends at a line feed; a CR right before it belongs to the line end.
// Of a line longer than kMaxLineBytes only that many bytes are read: real
// lines are a few hundred bytes, and a log without line feeds (a device, a
// damaged file) must not take all the memory.
// Lines are booked by their event word:
//   InitGame                  opens the next game (key values of the line)
//   ShutdownGame, RestartGame closes the current one (end time, quit times)
//   J                         opens a slot for an id new to the game, or for a
//                             player taking over an id; a player who quit and
//                             comes back under the same name plays on
//   Q                         sets the quit time of the id's slot (slot 0 if none)
//   K                         a kill: slots for new ids, a death, maybe a frag
// An id stands for its newest slot. An InitGame line repeating the opening
// line's time stamp, with no event between them, opens nothing.
// Every other line changes nothing.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GameTables.h"
#include "LineCutter.h"

namespace fragtally {

struct KillFields;

// The most of a line the pass keeps; the rest, up to its line feed, is skipped.
inline constexpr size_t kMaxLineBytes = 64 * 1024;

// What a run of quit and closing lines did to one slot's quit time, kept
// for a pass that starts in the middle of a game and so does not know the
// time the slot had before: a quit line sets the time, a closing line fills
// it only while it is empty.
class QuitTimeChange {
 public:
  void Quit(std::string_view time);
  void Close(std::string_view time);
  void ApplyTo(std::string& quitTime) const;

 private:
  enum class Kind : uint8_t { None, Set, Fill };
  Kind kind_ = Kind::None;
  std::string time_;
};

// Lines before the first game-opening line of a piece that starts in the
// middle of a log continue a game opened before it. Game 0 of the piece's
// tables holds what they say; this holds what depends on the lines before
// them, which only the whole log knows: quit lines of ids without a slot in
// the piece (slot 0's, or that of a slot opened earlier), and closing lines
// that fill the quit times of slots opened earlier.
struct ContinuedGame {
  struct ById {
    // What happened to the quit time of the id's slot, if it had one
    // before the piece, up to the line that opens the id in the piece.
    QuitTimeChange beforeOpen;
    // A quit line set the time after the id opened in the piece, so the
    // time of game 0's slot replaces an earlier one.
    bool quitAfterOpen = false;
    // Names of the quit lines before the id opened in the piece, colour
    // codes removed, in order of first use, and the one used last.
    std::vector<std::string> quitNames;
    size_t lastQuitName = 0;
  };
  std::array<ById, kIds> ids;
  // Ids that a join line named. Whether such a line opens a slot, or brings
  // a player back, depends on the slot the id had before; the merge books
  // the lines before the first game-opening line again when it had one.
  std::bitset<kIds> joined;
  std::string lines;  // those lines, kept only when some id joined
  // The piece's first game-opening line came with no event before it in
  // the piece, and the next line repeated it. When the log's game before
  // the piece was opened by the same line, the piece's first line is the
  // repeat and its second opens a game: the piece has to be booked again,
  // and lines then holds all of it.
  bool firstGameRepeated = false;
  // Any line with an event word: a game-opening line right after the piece
  // then opens a game even when it repeats the time stamp of the one before.
  bool anyEvent = false;
  struct SlotZeroQuit {
    int id;  // lands on slot 0 only if the id had no slot before; -1: always
    std::string time;
  };
  // Quits that may land on slot 0, oldest first; only the last of each id,
  // and nothing before one that lands there whatever came before.
  std::vector<SlotZeroQuit> slotZeroQuits;
  bool closed = false;  // a closing line set game 0's end time
  // The first closing line's time stamp, which fills the quit times of
  // slots no line of the piece can name any more (an id taken over).
  std::string firstClose;
};

struct AnalyzerOptions {
  // Without kill tallies the pass still opens the slots kill lines name and
  // counts deaths, so player counts stay exact; it keeps no matrix and no
  // weapons. A list of games needs no more, and a big log's tallies are
  // most of its tables.
  bool tallyKills = true;
  // Off, a kill that counts is tallied by attacker and weapon only: its
  // cell names victim slot 0, and no deaths by weapon are kept; of the
  // names a slot used, only the last is kept. Each player's kills, weapons,
  // head shots, team kills and last name stay exact, which is all season
  // totals add up, for much less work a kill line; the game has no matrix
  // (Game::KillsByVictim).
  bool killsByVictim = true;
};

class LogAnalyzer {
 public:
  // Starts a pass into tables, which are emptied first: games of an earlier
  // log must never mix with this one.
  explicit LogAnalyzer(GameTables& tables, AnalyzerOptions options = {});

  // Where a pass over the start of a log left off: the games that had
  // ended, the unfinished last line, and the bytes fed.
  struct Position {
    int64_t endedGames = 0;
    std::string unfinishedLine;  // at most kMaxLineBytes of it
    int64_t bytesFed = 0;
    // No line with an event word since the current game's opening line.
    bool quietSinceOpening = false;
    // Where the unfinished line starts in the log; -1: bytesFed less its
    // size (it can start earlier when it is longer than what is kept).
    int64_t unfinishedLineStart = -1;
  };
  // Goes on from a start of a log that another pass (the parallel one)
  // booked into tables: the tables are kept, and the pass goes on as if it
  // had been fed that start itself.
  LogAnalyzer(GameTables& tables, AnalyzerOptions options, Position position);

  // Where this pass is now; another pass can go on from here, with other
  // options (kill tallies from here on, say).
  Position Where() const { return {endedGames_, carry_, bytesFed_, quiet_, carry_.empty() ? bytesFed_ : carryOffset_}; }

  LogAnalyzer(const LogAnalyzer&) = delete;
  LogAnalyzer& operator=(const LogAnalyzer&) = delete;

  // Books every line the piece completes; the rest waits for the next piece.
  void Feed(std::string_view piece);
  // Counts bytes of the log as fed without looking at them: for a reader
  // that drops the rest of a line of which kMaxLineBytes are fed already
  // (and not yet its line feed), as Feed would skip them.
  void FeedSkipped(int64_t bytes) { bytesFed_ += bytes; }
  // The log is over: a last line without a line feed is booked when it has
  // two characters or more (a lone character after the last line feed is
  // never a line). Feeding after Finish starts a new line.
  void Finish();

  // Books what the lines before the first game-opening line leave to the
  // lines before them into record (see ContinuedGame); for a pass over one
  // piece from the middle of a log.
  void RecordContinuation(ContinuedGame* record) {
    continuation_ = record;
    quiet_ = true;  // until an event line; the game-opening line records it (anyEvent)
  }

  // Bytes fed so far.
  int64_t BytesFed() const { return bytesFed_; }

  // Called with a game's number when it ends: at its first closing line, or
  // when the next game opens without one. Each game ends once, in order;
  // game 0 never does, and the last game only if the log closes it.
  std::function<void(int64_t game)> onGameEnded;

 private:
  void BookLine(std::string_view line);
  void BookInitGame(std::string_view line, std::string_view time);
  void BookGameEnd(std::string_view time);
  void BookJoin(std::string_view line, std::string_view time);
  void BookQuit(std::string_view line, std::string_view time);
  void RecordQuit(int id, int slot, std::string_view time, std::string_view name);
  void BookCutLine(const CutLine& cut);
  void BookKill(const KillFields& fields);
  void BookResult(std::string_view line, std::vector<ResultLine>& side);
  // Slot s was named so by a line. Kill lines mostly name a player as the
  // line before did: then the bytes compared with those of the slot's last
  // line, a few words, are the whole cost.
  [[gnu::always_inline]] void UseName(int s, std::string_view name) {
    if (!options_.tallyKills || name.empty()) return;
    if (!options_.killsByVictim) return PendName(s, name);
    RecordName(s, name);
  }
  void RecordName(int s, std::string_view name) {
    if (static_cast<size_t>(s) < lastNames_.size() && name.size() <= kShortText) {
      const LastName& last = lastNames_[static_cast<size_t>(s)];
      const ShortText words = WordsOf(name);
      // Word by word: == on the arrays would call memcmp.
      const uint64_t differ = (last.words[0] ^ words[0]) | (last.words[1] ^ words[1]) | (last.words[2] ^ words[2]) |
                              (last.words[3] ^ words[3]);
      if (last.size == name.size() && differ == 0) return;
    }
    UseNewName(s, name);
  }
  // The same for a name that may differ from the slot's last one.
  void UseNewName(int s, std::string_view name);
  // A pass that counts kills by attacker keeps each slot's last name only
  // (all season totals look at): a name waits as a view into its line
  // until the lines it lies in are let go or the game ends, and only the
  // last one a slot had then is recorded, replacing the one before.
  [[gnu::always_inline]] void PendName(int s, std::string_view name) {
    if (static_cast<size_t>(s) >= pendingNames_.size()) pendingNames_.resize(static_cast<size_t>(s) + 1);
    std::string_view& pending = pendingNames_[static_cast<size_t>(s)];
    if (pending.data() == nullptr) pendingSlots_.push_back(s);
    pending = name;
  }
  void RecordPendingNames();
  void EndGame(int64_t g);
  // Clears what the indexes below hold of the current game's tallies.
  void ForgetTallies();

  int SlotOf(int id) const { return slotOfId_[static_cast<size_t>(id)]; }
  int OpenSlot(int id);
  // The cell's entry in cellFirst_, the index grown to hold it.
  uint32_t& FirstTallyOfCell(int attacker, int victim);
  void GrowCellIndex(int attacker, int victim);
  void TallyCell(int attacker, int victim, WeaponId weapon);
  // A kill tallied by attacker and weapon alone (see killsByVictim); the
  // first of its kind is added out of line, so the usual kill is inlined.
  void TallyKill(int attacker, WeaponId weapon);
  [[gnu::noinline]] void AddKillTally(int attacker, WeaponId weapon, uint32_t& at);
  void TallyKilledBy(int slot, WeaponId weapon);
  WeaponId Weapon(std::string_view name);
  // A text of up to kShortText bytes as words, zero past its end: compared
  // and hashed a word at a time, with no call.
  static constexpr size_t kShortText = 32;
  using ShortText = std::array<uint64_t, kShortText / 8>;
  ShortText WordsOf(std::string_view text) const {
    // Read straight from the line where its piece goes on far enough, and
    // masked to the text's bytes: two loads and an and a word.
    static constexpr auto kMask = [] {
      std::array<unsigned char, 2 * kShortText> mask{};
      for (size_t i = 0; i < kShortText; ++i) mask[i] = 0xFF;
      return mask;
    }();
    const char* bytes = text.data();
    char copy[kShortText] = {};
    if (readableEnd_ == nullptr || readableEnd_ - bytes < static_cast<ptrdiff_t>(kShortText)) {
      std::memcpy(copy, bytes, text.size());
      bytes = copy;
    }
    const unsigned char* mask = kMask.data() + kShortText - text.size();
    ShortText words;
    for (size_t i = 0; i < words.size(); ++i) {
      uint64_t w;
      uint64_t m;
      std::memcpy(&w, bytes + 8 * i, 8);
      std::memcpy(&m, mask + 8 * i, 8);
      words[i] = w & m;
    }
    return words;
  }

  GameTables& tables_;
  const AnalyzerOptions options_;
  ContinuedGame* continuation_ = nullptr;
  Game* game_;
  int64_t bytesFed_ = 0;
  // The piece being booked, and where it starts in the log; no piece while
  // the carried line is booked, which starts at carryOffset_.
  const char* pieceBegin_ = nullptr;
  int64_t pieceOffset_ = 0;
  int64_t carryOffset_ = 0;
  int64_t endedGames_ = 0;  // games 1..endedGames_ have ended
  // No event line since the current game opened (in a piece that records
  // its continuation: since its start, before its first game).
  bool quiet_ = false;
  std::string carry_;             // the unfinished last line
  std::array<CutLine, 64> cuts_;  // a batch of lines, cut

  // Weapons met lately, by their names' bytes (see Weapon()).
  struct WeaponCacheEntry {
    ShortText word{};
    uint32_t size = 0;  // 0: empty
    WeaponId weapon = 0;
  };
  static constexpr int kWeaponCacheBits = 6;
  std::array<WeaponCacheEntry, size_t{1} << kWeaponCacheBits> weaponCache_{};
  // A weapon the cache missed, put in the entry; out of line, so that the
  // usual weapon is found inline.
  [[gnu::noinline]] WeaponId CacheWeapon(WeaponCacheEntry& entry, std::string_view name, const ShortText& words);
  // While lines of a piece are booked, its end: bytes up to it may be read
  // past a field.
  const char* readableEnd_ = nullptr;

  // The newest slot of each id in the current game, in step with the
  // game's slot table.
  std::array<int, kIds> slotOfId_{};
  // The name each slot of the current game had in its last line, as
  // logged: its words, or a longer one whole.
  struct LastName {
    size_t size = 0;  // 0: none yet
    ShortText words{};
    std::string longer;
  };
  std::vector<LastName> lastNames_;
  // Names waiting to be recorded (see PendName), by slot; the slots that
  // have one.
  std::vector<std::string_view> pendingNames_;
  std::vector<int> pendingSlots_;
  // The current game's cell tallies by (attacker, victim): the position + 1
  // of the cell's first tally, and for each tally the position + 1 of the
  // next one of its cell. A cell holds a few weapons, so a kill finds its
  // tally in a step or two.
  std::vector<uint32_t> cellFirst_;
  std::vector<uint32_t> cellNext_;
  int cellStride_ = 0;
  // For each slot (row) and each of the log's first weapons, where in a
  // list the slot's tally of that weapon is (its position + 1), or 0: a
  // kill finds its tally without searching the list, which it would leave
  // at no foreseeable place, a branch the processor keeps guessing wrong.
  static constexpr WeaponId kIndexedWeapons = 256;
  template <typename Position>
  class SlotWeaponIndex {
   public:
    // Weapon below kIndexedWeapons; the index grows to hold the entry.
    Position& At(int slot, WeaponId weapon) {
      if (static_cast<int>(weapon) >= stride_ || slot >= rows_) Grow(slot, static_cast<int>(weapon));
      return at_[static_cast<size_t>(slot) * static_cast<size_t>(stride_) + weapon];
    }

   private:
    void Grow(int slot, int weapon);
    std::vector<Position> at_;
    int stride_ = 0;
    int rows_ = 0;
  };
  // The current game's deaths by weapon, in each slot's KilledBy list.
  SlotWeaponIndex<uint16_t> killedByAt_;
  // Without killsByVictim, the current game's cells by attacker and weapon.
  SlotWeaponIndex<uint32_t> killsAt_;
};

// Fills in the kill tallies of game g (cells, deaths by weapon, head shots
// and team kills) in tables that a pass without tallies left. text is the
// game's own lines again: from its opening line (StartOffset) up to the
// next game's, or up to the lines the pass booked. False, changing nothing,
// when text is not what that pass booked for the game: the log changed.
bool TallyGameKills(GameTables& tables, int64_t g, std::string_view text);

// The same in two steps, so that the counting can run on another thread
// than the one that owns the tables. Counts the kills of the game text
// holds: null when text does not open a game and hold no other.
std::unique_ptr<GameTables> CountGameKills(std::string_view text);
// Puts the counted kills into game g of tables and marks it tallied; false,
// changing nothing, when the counted game is not the one the pass booked.
// Takes what it needs out of counted.
bool ApplyGameKills(GameTables& tables, int64_t g, GameTables& counted);

}  // namespace fragtally
