#include "ParallelAnalyzer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Crc32.h"
#include "LogFile.h"
#include "OrderedPipeline.h"

namespace fragtally {

namespace {

// The bytes of text before its first game-opening line.
struct HeadBytes {
  uint32_t crc = 0;
  int64_t count = 0;
};

// Where a byte of the log lies in text that a reader cut: skipped bytes
// after the first kMaxLineBytes of its first line were dropped, so a
// position past them lies that much earlier.
size_t TextAt(int64_t logPos, int64_t skipped) {
  if (skipped > 0 && logPos >= static_cast<int64_t>(kMaxLineBytes) + skipped)
    return static_cast<size_t>(logPos - skipped);
  if (skipped > 0) return std::min(static_cast<size_t>(logPos), kMaxLineBytes);
  return static_cast<size_t>(logPos);
}

// Sets the byte counts and CRCs of the games from first on, which open in
// text; text starts at offset among the tables' offsets, and skipped bytes
// were dropped from its first line (see TextAt). Each game's bytes run up
// to the next game's opening line, or to the end of text. Counts are of
// the log's bytes and CRCs of what text holds, so a game whose line was
// cut never matches its bytes again and stays untallied. Returns the bytes
// before the first game, which belong to the game before.
HeadBytes RecordGameBytes(GameTables& tables, std::string_view text, int64_t first = 1, int64_t offset = 0,
                          int64_t skipped = 0) {
  const int64_t logEnd = static_cast<int64_t>(text.size()) + skipped;
  const auto startOf = [&](int64_t g) { return g <= tables.GameCount ? tables.game(g).StartOffset - offset : logEnd; };
  const auto bytesOf = [&](int64_t begin, int64_t end) {
    const size_t from = TextAt(begin, skipped);
    const size_t to = TextAt(end, skipped);
    assert(from <= to && to <= text.size());
    return Crc32(0, text.substr(from, to - from));
  };
  HeadBytes head;
  head.count = startOf(first);
  head.crc = bytesOf(0, startOf(first));
  for (int64_t g = first; g <= tables.GameCount; ++g) {
    const int64_t begin = startOf(g);
    const int64_t end = startOf(g + 1);
    Game& game = tables.game(g);
    game.ByteCount = end - begin;
    game.BytesCrc = bytesOf(begin, end);
  }
  return head;
}

}  // namespace

// One chunk's analysis, in tables of its own.
struct ChunkResult {
  int64_t offset = 0;  // where the chunk starts in the log
  GameTables tables;
  ContinuedGame head;
  HeadBytes headBytes;
  int64_t endedGames = 0;                     // the chunk's games 1..endedGames ended in it
  std::shared_ptr<std::vector<char>> buffer;  // the chunk's bytes, given back once merged
  std::string_view inPlace;                   // or the chunk's bytes in the mapped file
  int64_t skipped = 0;                        // dropped from its first line (see FeedChunk)
  bool quietAtEnd = false;                    // no event line after the chunk's last opening line
};

namespace {

// Feeds a chunk whose first line may be over-long: then skipped bytes of
// the log that lay after its first kMaxLineBytes were dropped while it was
// read, and are counted in their place.
void FeedChunk(LogAnalyzer& pass, std::string_view text, int64_t skipped) {
  if (skipped > 0 && text.size() >= kMaxLineBytes) {
    pass.Feed(text.substr(0, kMaxLineBytes));
    pass.FeedSkipped(skipped);
    pass.Feed(text.substr(kMaxLineBytes));
  } else {
    pass.Feed(text);
  }
}

std::unique_ptr<ChunkResult> AnalyzeChunk(std::string_view text, int64_t offset, int64_t skipped, bool last,
                                          AnalyzerOptions options, bool gameBytes) {
  auto result = std::make_unique<ChunkResult>();
  result->offset = offset;
  result->skipped = skipped;
  LogAnalyzer pass(result->tables, options);
  pass.RecordContinuation(&result->head);
  pass.onGameEnded = [&r = *result](int64_t g) { r.endedGames = g; };
  FeedChunk(pass, text, skipped);
  if (last) pass.Finish();
  if (gameBytes) result->headBytes = RecordGameBytes(result->tables, text, 1, 0, skipped);
  result->quietAtEnd = pass.Where().quietSinceOpening;
  if (result->tables.GameCount == 0) result->head.anyEvent = !result->quietAtEnd;
  ContinuedGame& head = result->head;
  // A repeat of the first game's opening line matters to the merge only
  // when nothing happened before that game in the chunk.
  head.firstGameRepeated = head.firstGameRepeated && !head.anyEvent;
  if (head.firstGameRepeated) {
    head.lines.assign(text);
  } else if (head.joined.any()) {
    const GameTables& t = result->tables;
    const size_t headEnd = t.GameCount > 0 ? TextAt(t.game(1).StartOffset, skipped) : text.size();
    head.lines.assign(text.substr(0, headEnd));
  }
  return result;
}

void AddTally(std::vector<WeaponTally>& tallies, WeaponId weapon, int64_t count) {
  for (WeaponTally& t : tallies) {
    if (t.weapon == weapon) {
      t.count += count;
      return;
    }
  }
  tallies.push_back({weapon, count});
}

}  // namespace

// Merges chunk results, in log order, into the log's tables.
class ChunkMerger {
 public:
  ChunkMerger(GameTables& tables, AnalyzerOptions options, bool gameBytes,
              const std::function<void(int64_t)>& onGameEnded)
      : tables_(tables), options_(options), gameBytes_(gameBytes), onGameEnded_(onGameEnded) {
    slotOfId_.fill(kNoSlot);
  }

  void Merge(ChunkResult& chunk) {
    GameTables& local = chunk.tables;
    // The chunk numbers weapons in the order it met them; the new ones are
    // met in the same order in the log.
    weapons_.resize(local.WeaponCount());
    for (size_t w = 0; w < weapons_.size(); ++w) {
      weapons_[w] = tables_.InternWeapon(local.WeaponName(static_cast<WeaponId>(w)));
    }
    tables_.OutOfRangeIdLines += local.OutOfRangeIdLines;
    if (chunk.head.firstGameRepeated && quiet_ && tables_.GameCount > 0 && local.GameCount > 0 &&
        local.game(1).StartTime == tables_.game(tables_.GameCount).StartTime) {
      const int64_t firstNew = tables_.GameCount + 1;
      quiet_ = Rebook(chunk.head.lines, chunk.offset, chunk.skipped);
      if (gameBytes_) RecordRebookedBytes(firstNew, chunk.head.lines, chunk.offset, chunk.skipped);
      IndexSlots();
      return;
    }
    if (NeedsRebooking(chunk.head)) {
      Rebook(chunk.head.lines, chunk.offset, chunk.skipped);
      IndexSlots();
    } else {
      MergeHead(local.game(0), chunk.head);
    }
    if (chunk.headBytes.count > 0) {
      AddBytes(tables_.game(tables_.GameCount), chunk.headBytes.crc, chunk.headBytes.count);
    }
    if (chunk.head.closed) EndCurrentGame();
    const bool quietBefore = quiet_ && !chunk.head.anyEvent;
    bool folded = false;
    for (int64_t g = 1; g <= local.GameCount; ++g) {
      Game& game = local.game(g);
      Renumber(game);
      game.StartOffset += chunk.offset;
      Game& current = tables_.game(tables_.GameCount);
      if (g == 1 && quietBefore && tables_.GameCount > 0 && game.StartTime == current.StartTime) {
        // The chunk opens with the repeat of the opening line the chunk
        // before ended with: one game, opened by the first line.
        game.StartOffset = current.StartOffset;
        for (std::string Game::*text : {&Game::GameName, &Game::GameType, &Game::MapName, &Game::ServerName}) {
          if ((game.*text).empty()) game.*text = std::move(current.*text);
        }
        const uint32_t crc = game.BytesCrc;
        const int64_t count = game.ByteCount;
        game.BytesCrc = current.BytesCrc;
        game.ByteCount = current.ByteCount;
        current = std::move(game);
        AddBytes(current, crc, count);
        folded = true;
      } else {
        EndCurrentGame();                        // when the log did not close it, the next game's opening ends it
        tables_.game(tables_.GameCount).Trim();  // complete now: its chunk could not know
        tables_.OpenGame() = std::move(game);
      }
      if (g <= chunk.endedGames) EndCurrentGame();
    }
    // A repeat opens nothing and is an event itself.
    quiet_ = local.GameCount > 0 ? chunk.quietAtEnd && !(folded && local.GameCount == 1) : quietBefore;
    if (local.GameCount > 0) IndexSlots();
  }

  bool QuietAtEnd() const { return quiet_; }

  int64_t EndedGames() const { return endedGames_; }

 private:
  void EndCurrentGame() {
    if (endedGames_ >= tables_.GameCount) return;
    endedGames_ = tables_.GameCount;
    if (onGameEnded_) onGameEnded_(endedGames_);
  }

  static void AddBytes(Game& game, uint32_t crc, int64_t count) {
    game.BytesCrc = Crc32Combine(game.BytesCrc, crc, count);
    game.ByteCount += count;
  }

  // The byte counts and CRCs of a chunk's lines booked again (text, which
  // starts at offset in the log): games from firstNew on opened in them,
  // and the lines before the first belong to the game before.
  void RecordRebookedBytes(int64_t firstNew, std::string_view text, int64_t offset, int64_t skipped) {
    const HeadBytes head = RecordGameBytes(tables_, text, firstNew, offset, skipped);
    AddBytes(tables_.game(firstNew - 1), head.crc, head.count);
  }

  // Whether a join line before the chunk's first game-opening line named
  // an id that had a slot before the chunk: what it does depends on that
  // slot's name and quit time, which the chunk could not know.
  bool NeedsRebooking(const ContinuedGame& record) const {
    if (record.joined.none()) return false;
    for (size_t id = 0; id < slotOfId_.size(); ++id) {
      if (record.joined.test(id) && slotOfId_[id] != kNoSlot) return true;
    }
    return false;
  }

  // Books lines of a chunk, which start at offset in the log, again, on
  // the log's tables as the sequential pass would have; whether they end
  // quiet (no event after the last opening line).
  bool Rebook(std::string_view lines, int64_t offset, int64_t skipped) {
    // The chunk's own pass counted these lines' ids already.
    const int64_t outOfRange = tables_.OutOfRangeIdLines;
    LogAnalyzer pass(tables_, options_, LogAnalyzer::Position{endedGames_, {}, offset, quiet_});
    pass.onGameEnded = [this](int64_t) { EndCurrentGame(); };
    FeedChunk(pass, lines, skipped);
    if (!lines.empty() && lines.back() != '\n') pass.Finish();  // the log's last line
    tables_.OutOfRangeIdLines = outOfRange;
    return pass.Where().quietSinceOpening;
  }

  // The lines before the chunk's first game-opening line, booked into the
  // log's current game.
  void MergeHead(Game& head, const ContinuedGame& record) {
    Game& into = tables_.game(tables_.GameCount);
    // slotOfId_ still says which ids had slots before the chunk.
    for (auto q = record.slotZeroQuits.rbegin(); q != record.slotZeroQuits.rend(); ++q) {
      if (q->id < 0 || slotOfId_[static_cast<size_t>(q->id)] == kNoSlot) {
        into.Slot(0).QuitTime = q->time;
        break;
      }
    }
    for (int s = 1; s <= into.PlayerCount(); ++s) {
      PlayerSlot& slot = into.Slot(s);
      if (slotOfId_[static_cast<size_t>(slot.SlotId)] == s) {
        record.ids[static_cast<size_t>(slot.SlotId)].beforeOpen.ApplyTo(slot.QuitTime);
      } else if (record.closed && slot.QuitTime.empty()) {
        slot.QuitTime = record.firstClose;  // an id taken over: only closing lines reach the slot
      }
    }
    // Ids with a slot before the chunk had no join line in it (else its
    // lines are booked again), so each has one slot in the chunk at most.
    const std::array<int, kIds> before = slotOfId_;
    for (size_t id = 0; id < before.size(); ++id) {
      const ContinuedGame::ById& quits = record.ids[id];
      if (before[id] != kNoSlot && !quits.quitNames.empty()) {
        UseNames(into.NamesOf(before[id]), quits.quitNames, quits.lastQuitName);
      }
    }
    slotMap_.assign(static_cast<size_t>(head.PlayerCount()) + 1, kNoSlot);
    for (int ls = 1; ls <= head.PlayerCount(); ++ls) {
      PlayerSlot& from = head.Slot(ls);
      int slot = before[static_cast<size_t>(from.SlotId)];
      if (slot == kNoSlot) {
        slot = into.OpenSlot(from.SlotId);
        slotOfId_[static_cast<size_t>(from.SlotId)] = slot;
        for (WeaponTally& t : from.KilledBy) t.weapon = weapons_[t.weapon];
        into.Slot(slot) = std::move(from);
        if (!head.Names(ls).names.empty()) into.NamesOf(slot) = std::move(head.NamesOf(ls));
      } else {
        // The id's join line, if the chunk has one, came too late to count.
        PlayerSlot& to = into.Slot(slot);
        if (record.ids[static_cast<size_t>(from.SlotId)].quitAfterOpen || to.QuitTime.empty()) {
          to.QuitTime = std::move(from.QuitTime);
        }
        to.Deaths += from.Deaths;
        to.Headshots += from.Headshots;
        to.TeamKills += from.TeamKills;
        for (const WeaponTally& t : from.KilledBy) AddTally(to.KilledBy, weapons_[t.weapon], t.count);
        const NameList& names = head.Names(ls);
        if (!names.names.empty()) UseNames(into.NamesOf(slot), names.names, names.last);
      }
      slotMap_[static_cast<size_t>(ls)] = slot;
    }
    if (record.closed) into.EndTime = std::move(head.EndTime);
    for (ResultLine& r : head.Winners) into.Winners.push_back(std::move(r));
    for (ResultLine& r : head.Losers) into.Losers.push_back(std::move(r));
    if (!head.CellTallies().empty()) MergeCells(into, head.CellTallies());
  }

  // Names a slot used later: added, or, where a pass keeps a slot's last
  // name only (kills counted by attacker), the last one in place of all.
  void UseNames(NameList& to, const std::vector<std::string>& names, size_t last) const {
    if (!options_.killsByVictim) {
      to.names.assign(1, names[last]);
      to.last = 0;
      return;
    }
    AddNames(to, names, last);
  }

  // Names a slot used later, in order of first use, the last one used at last.
  static void AddNames(NameList& to, const std::vector<std::string>& names, size_t last) {
    for (size_t i = 0; i < names.size(); ++i) {
      const auto at = std::find(to.names.begin(), to.names.end(), names[i]);
      if (i == last) to.last = static_cast<size_t>(at - to.names.begin());
      if (at == to.names.end()) to.names.push_back(names[i]);
    }
  }

  void MergeCells(Game& into, const std::vector<CellTally>& from) {
    std::vector<CellTally>& cells = into.CellTallies();
    if (!cellIndexValid_) {
      cellIndex_.clear();
      for (size_t i = 0; i < cells.size(); ++i) cellIndex_.emplace(CellKey(cells[i]), i);
      cellIndexValid_ = true;
    }
    for (const CellTally& cell : from) {
      const CellTally mapped{static_cast<uint16_t>(slotMap_[cell.attacker]),
                             static_cast<uint16_t>(slotMap_[cell.victim]), weapons_[cell.weapon], cell.count};
      const auto [at, added] = cellIndex_.try_emplace(CellKey(mapped), cells.size());
      if (added) {
        cells.push_back(mapped);
      } else {
        // Saturates as the sequential count does.
        uint32_t& count = cells[at->second].count;
        count = mapped.count > std::numeric_limits<uint32_t>::max() - count ? std::numeric_limits<uint32_t>::max()
                                                                            : count + mapped.count;
      }
    }
  }

  static uint64_t CellKey(const CellTally& c) {
    return (uint64_t{c.attacker} << 48) | (uint64_t{c.victim} << 32) | c.weapon;
  }

  void Renumber(Game& game) {
    for (CellTally& cell : game.CellTallies()) cell.weapon = weapons_[cell.weapon];
    for (int s = 0; s <= game.PlayerCount(); ++s) {
      for (WeaponTally& t : game.Slot(s).KilledBy) t.weapon = weapons_[t.weapon];
    }
  }

  // A game from a chunk is the log's current game now.
  void IndexSlots() {
    slotOfId_.fill(kNoSlot);
    const Game& game = tables_.game(tables_.GameCount);
    for (int s = 1; s <= game.PlayerCount(); ++s) slotOfId_[static_cast<size_t>(game.Slot(s).SlotId)] = s;
    cellIndex_.clear();
    cellIndexValid_ = false;
  }

  GameTables& tables_;
  const AnalyzerOptions options_;
  const bool gameBytes_;  // games keep their byte counts and CRCs
  const std::function<void(int64_t)>& onGameEnded_;
  int64_t endedGames_ = 0;
  bool quiet_ = false;                              // no event line since the current game's opening line
  std::vector<WeaponId> weapons_;                   // chunk's weapon number -> log's
  std::array<int, kIds> slotOfId_;                  // the current game's slots by id
  std::vector<int> slotMap_;                        // chunk's game 0 slot -> current game's slot
  std::unordered_map<uint64_t, size_t> cellIndex_;  // the current game's cells
  bool cellIndexValid_ = false;
};

namespace {

// Chunks in flight beyond one per thread: enough that a thread never
// waits for the reader, few enough that memory stays bounded however
// large the log.
size_t MaxInFlight(unsigned threads) { return static_cast<size_t>(threads) + 2; }

}  // namespace

ParallelPass::ParallelPass(GameTables& tables, AnalyzerOptions options, ParallelOptions parallel, ReadFunction read,
                           bool keepOpen)
    : tables_(tables),
      options_(options),
      threads_(parallel.threads != 0 ? parallel.threads : std::max(1u, std::thread::hardware_concurrency())),
      chunkBytes_(std::max<size_t>(parallel.chunkBytes, 1)),
      gameBytes_(parallel.gameBytes),
      keepOpen_(keepOpen),
      read_(std::move(read)) {}

ParallelPass::~ParallelPass() = default;

bool ParallelPass::Advance(Clock::time_point deadline) {
  // Every step reads a chunk when there is room for one, so a caller that
  // is always late still gets the log read.
  bool readOne = false;
  while (!done_) {
    // Chunks analysed meanwhile are merged at once, so their memory goes.
    while (pipeline_ && pipeline_->Pending() > 0) {
      std::optional<std::unique_ptr<ChunkResult>> result = pipeline_->TakeOldest(Clock::time_point::min());
      if (!result) break;
      Merge(**result);
    }
    if (atEnd_) {
      while (pipeline_ && pipeline_->Pending() > 0) {
        std::optional<std::unique_ptr<ChunkResult>> result = pipeline_->TakeOldest(deadline);
        if (!result) return false;
        Merge(**result);
      }
      done_ = true;
      break;
    }
    if (readOne && Clock::now() >= deadline) return false;
    if (pipeline_ && pipeline_->Pending() >= MaxInFlight(threads_)) {
      std::optional<std::unique_ptr<ChunkResult>> result = pipeline_->TakeOldest(deadline);
      if (!result) return false;
      Merge(**result);
      continue;
    }
    ReadChunk();
    readOne = true;
  }
  return true;
}

void ParallelPass::ReadInPlace(LogFile& file, std::function<bool()> stopped) {
  inPlace_ = &file;
  stopped_ = std::move(stopped);
}

void ParallelPass::StartPipeline() {
  if (pipeline_) return;
  // A pass empties the tables it starts on; the merge starts from the
  // same state.
  LogAnalyzer clearing(tables_, options_);
  merger_ = std::make_unique<ChunkMerger>(tables_, options_, gameBytes_, onGameEnded);
  pipeline_ = std::make_unique<OrderedPipeline<std::unique_ptr<ChunkResult>>>(threads_);
}

void ParallelPass::Merge(ChunkResult& chunk) {
  ++merged_;
  if (merged_ > skipThrough_ && !chunk.inPlace.empty() && !inPlace_->Intact(chunk.inPlace)) {
    // The file changed before the chunk was read: the log ends where it
    // starts, and the chunks handed over after it are dropped too.
    skipThrough_ = submitted_;
    offset_ = bytes_ = chunk.offset;
    carry_.clear();
    skipping_ = false;
    carrySkipped_ = 0;
  }
  if (merged_ > skipThrough_) {
    merger_->Merge(chunk);
    if (!chunk.inPlace.empty()) inPlace_->Release(chunk.inPlace);
  }
  if (chunk.buffer) freeBuffers_.push_back(std::move(chunk.buffer));
  if (onMerged) onMerged();
}

bool ParallelPass::ReadChunkInPlace() {
  // Only at a line's start: a carried line goes the copying way.
  if (inPlace_ == nullptr || !carry_.empty() || skipping_ || (stopped_ && stopped_())) return false;
  const std::string_view rest = inPlace_->InPlace();
  // No line feed: a line longer than a chunk, or the unfinished last line.
  const void* lf = rest.empty() ? nullptr : memrchr(rest.data(), '\n', std::min(rest.size(), chunkBytes_));
  if (lf == nullptr) return false;
  const std::string_view chunk = rest.substr(0, static_cast<size_t>(static_cast<const char*>(lf) - rest.data()) + 1);
  inPlace_->Consume(chunk.size());
  bytes_ += static_cast<int64_t>(chunk.size());
  StartPipeline();
  ++submitted_;
  pipeline_->Submit([chunk, offset = offset_, options = options_, gameBytes = gameBytes_] {
    std::unique_ptr<ChunkResult> result = AnalyzeChunk(chunk, offset, 0, false, options, gameBytes);
    result->inPlace = chunk;
    return result;
  });
  offset_ += static_cast<int64_t>(chunk.size());
  return true;
}

void ParallelPass::ReadChunk() {
  if (ReadChunkInPlace()) return;
  std::shared_ptr<std::vector<char>> held;
  if (!freeBuffers_.empty()) {
    held = std::move(freeBuffers_.back());
    freeBuffers_.pop_back();
  } else {
    held = std::make_shared<std::vector<char>>();
  }
  std::vector<char>& buffer = *held;
  const size_t room = kReadAlignment + chunkBytes_ + carry_.size();
  if (buffer.size() < room) buffer.resize(room);
  // The chunk starts a little into the buffer, where the bytes read land
  // at their place within a page (see ReadOffset).
  const size_t pad = ReadOffset(bytes_ - static_cast<int64_t>(carry_.size()), buffer.data());
  char* base = buffer.data() + pad;
  std::memcpy(base, carry_.data(), carry_.size());
  size_t used = carry_.size();
  int64_t skipped = std::exchange(carrySkipped_, 0);  // dropped after the first line's kept part
  size_t cut = 0;                                     // the chunk ends after its last line feed
  while (true) {
    while (used < buffer.size() - pad && !atEnd_) {
      char* const into = base + used;
      size_t n = read_(into, buffer.size() - pad - used);
      atEnd_ = n == 0;
      bytes_ += static_cast<int64_t>(n);
      if (skipping_) {
        const void* lf = std::memchr(into, '\n', n);
        const size_t drop = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - into) : n;
        std::memmove(into, into + drop, n - drop);
        n -= drop;
        skipped += static_cast<int64_t>(drop);
        skipping_ = lf == nullptr;
      }
      used += n;
    }
    if (atEnd_ && !keepOpen_) {
      cut = used;
      break;
    }
    const void* lf = memrchr(base, '\n', used);
    if (lf != nullptr || atEnd_) {
      // At the end of a log that stays open, the unfinished line waits.
      cut = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - base) + 1 : 0;
      break;
    }
    if (used > kMaxLineBytes) {
      // One line fills the buffer, and it is longer than a line may be.
      skipped += static_cast<int64_t>(used - kMaxLineBytes);
      used = kMaxLineBytes;
      skipping_ = true;
      continue;
    }
    buffer.resize(buffer.size() * 2);  // a line longer than a chunk
    base = buffer.data() + pad;
  }
  const std::string_view chunk(base, cut);
  if (!pipeline_ && atEnd_) {
    // The whole log is one chunk: no thread is worth starting.
    lone_ = std::make_unique<LogAnalyzer>(tables_, options_);
    lone_->onGameEnded = onGameEnded;
    const std::string_view text(base, used);
    FeedChunk(*lone_, text, skipped);
    if (!keepOpen_) lone_->Finish();
    if (gameBytes_) RecordGameBytes(tables_, text.substr(0, keepOpen_ ? cut : used), 1, 0, skipped);
    return;
  }
  if (cut == 0 && skipped > 0) {
    // Nothing but the unfinished over-long line, at the end of a log that
    // stays open: it is carried, as dropped so far.
    carrySkipped_ = skipped;
    skipped = 0;
  }
  size_t tail = used - cut;
  if (tail > kMaxLineBytes) {
    // The carried line is over-long already: only its kept part goes on.
    carrySkipped_ += static_cast<int64_t>(tail - kMaxLineBytes);
    tail = kMaxLineBytes;
    skipping_ = true;
  }
  carry_.assign(chunk.data() + cut, tail);
  StartPipeline();
  // At the end this chunk may be empty, when the log ended with the one
  // before: it only gives its buffer back.
  const bool last = atEnd_ && !keepOpen_;
  ++submitted_;
  pipeline_->Submit([chunk, offset = offset_, skipped, last, options = options_, gameBytes = gameBytes_, held] {
    std::unique_ptr<ChunkResult> result = AnalyzeChunk(chunk, offset, skipped, last, options, gameBytes);
    result->buffer = held;
    return result;
  });
  offset_ += static_cast<int64_t>(chunk.size()) + skipped;
}

LogAnalyzer::Position ParallelPass::Where() const {
  assert(done_);
  if (lone_) return lone_->Where();
  return {merger_ ? merger_->EndedGames() : 0, carry_, bytes_, merger_ && merger_->QuietAtEnd(), offset_};
}

std::unique_ptr<LogAnalyzer> ParallelPass::Continue(AnalyzerOptions options) {
  assert(done_ && keepOpen_);
  if (lone_ && options.tallyKills == options_.tallyKills && options.killsByVictim == options_.killsByVictim) {
    return std::move(lone_);
  }
  auto next = std::make_unique<LogAnalyzer>(tables_, options, Where());
  next->onGameEnded = onGameEnded;
  lone_.reset();
  return next;
}

ParallelAnalyzer::ParallelAnalyzer(GameTables& tables, AnalyzerOptions options, ParallelOptions parallel)
    : tables_(tables),
      options_(options),
      threads_(parallel.threads != 0 ? parallel.threads : std::max(1u, std::thread::hardware_concurrency())),
      chunkBytes_(std::max<size_t>(parallel.chunkBytes, 1)),
      gameBytes_(parallel.gameBytes) {}

void ParallelAnalyzer::Analyze(std::string_view text) {
  if (text.size() <= chunkBytes_) {
    LogAnalyzer pass(tables_, options_);
    pass.onGameEnded = onGameEnded;
    pass.Feed(text);
    pass.Finish();
    if (gameBytes_) RecordGameBytes(tables_, text);
    return;
  }
  LogAnalyzer clearing(tables_, options_);
  ChunkMerger merger(tables_, options_, gameBytes_, onGameEnded);
  OrderedPipeline<std::unique_ptr<ChunkResult>> pipeline(threads_);
  for (size_t begin = 0; begin < text.size();) {
    // The chunk ends after the first line feed from its nominal end on.
    size_t end = begin + chunkBytes_;
    const void* lf = end < text.size() ? std::memchr(text.data() + end - 1, '\n', text.size() - (end - 1)) : nullptr;
    end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text.data()) + 1 : text.size();
    const std::string_view chunk = text.substr(begin, end - begin);
    pipeline.Submit([chunk, offset = static_cast<int64_t>(begin), last = end == text.size(), options = options_,
                     gameBytes = gameBytes_] { return AnalyzeChunk(chunk, offset, 0, last, options, gameBytes); });
    begin = end;
    while (pipeline.Pending() >= MaxInFlight(threads_)) merger.Merge(**pipeline.TakeOldest());
  }
  while (pipeline.Pending() > 0) merger.Merge(**pipeline.TakeOldest());
}

void ParallelAnalyzer::Analyze(const ReadFunction& read) { Run(read, nullptr); }

std::unique_ptr<LogAnalyzer> ParallelAnalyzer::AnalyzeAndContinue(const ReadFunction& read) {
  std::unique_ptr<LogAnalyzer> next;
  Run(read, &next);
  return next;
}

void ParallelAnalyzer::Run(const ReadFunction& read, std::unique_ptr<LogAnalyzer>* next) {
  ParallelPass pass(tables_, options_, {.threads = threads_, .chunkBytes = chunkBytes_, .gameBytes = gameBytes_}, read,
                    next != nullptr);
  pass.onGameEnded = onGameEnded;
  pass.Advance(ParallelPass::Clock::time_point::max());
  if (next != nullptr) *next = pass.Continue(options_);
}

void AnalyzeLogParallel(GameTables& tables, std::string_view text, AnalyzerOptions options, ParallelOptions parallel) {
  ParallelAnalyzer(tables, options, parallel).Analyze(text);
}

}  // namespace fragtally
