#include "ParallelAnalyzer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "OrderedPipeline.h"

namespace fragtally {

namespace {

uint32_t Crc(uint32_t crc, std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<z_size_t>(bytes.size())));
}

uint32_t CombineCrc(uint32_t first, uint32_t second, int64_t secondBytes) {
  return static_cast<uint32_t>(crc32_combine64(first, second, static_cast<z_off64_t>(secondBytes)));
}

// The bytes of text before its first game-opening line.
struct HeadBytes {
  uint32_t crc = 0;
  int64_t count = 0;
};

// Sets the byte counts and CRCs of the games that open in text, which
// starts at offset 0 of the tables' offsets: each game's bytes run up to
// the next game's opening line, or to the end of text. Returns the bytes
// before the first game, which belong to the game before text.
HeadBytes RecordGameBytes(GameTables& tables, std::string_view text) {
  HeadBytes head;
  const auto startOf = [&](int64_t g) {
    return g <= tables.GameCount ? static_cast<size_t>(tables.game(g).StartOffset) : text.size();
  };
  head.count = static_cast<int64_t>(startOf(1));
  head.crc = Crc(0, text.substr(0, startOf(1)));
  for (int64_t g = 1; g <= tables.GameCount; ++g) {
    const size_t begin = startOf(g);
    const size_t end = startOf(g + 1);
    assert(begin <= end && end <= text.size());
    Game& game = tables.game(g);
    game.ByteCount = static_cast<int64_t>(end - begin);
    game.BytesCrc = Crc(0, text.substr(begin, end - begin));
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
};

namespace {

std::unique_ptr<ChunkResult> AnalyzeChunk(std::string_view text, int64_t offset, bool last, AnalyzerOptions options,
                                          bool gameBytes) {
  auto result = std::make_unique<ChunkResult>();
  result->offset = offset;
  LogAnalyzer pass(result->tables, options);
  pass.RecordContinuation(&result->head);
  pass.onGameEnded = [&r = *result](int64_t g) { r.endedGames = g; };
  pass.Feed(text);
  if (last) pass.Finish();
  if (gameBytes) result->headBytes = RecordGameBytes(result->tables, text);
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
  ChunkMerger(GameTables& tables, const std::function<void(int64_t)>& onGameEnded)
      : tables_(tables), onGameEnded_(onGameEnded) {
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
    MergeHead(local.game(0), chunk.head);
    if (chunk.headBytes.count > 0) {
      Game& current = tables_.game(tables_.GameCount);
      current.BytesCrc = CombineCrc(current.BytesCrc, chunk.headBytes.crc, chunk.headBytes.count);
      current.ByteCount += chunk.headBytes.count;
    }
    if (chunk.head.closed) EndCurrentGame();
    for (int64_t g = 1; g <= local.GameCount; ++g) {
      EndCurrentGame();  // when the log did not close it, the next game's opening ends it
      Game& game = local.game(g);
      Renumber(game);
      game.StartOffset += chunk.offset;
      tables_.OpenGame() = std::move(game);
      if (g <= chunk.endedGames) EndCurrentGame();
    }
    if (local.GameCount > 0) IndexSlots();
  }

  int64_t EndedGames() const { return endedGames_; }

 private:
  void EndCurrentGame() {
    if (endedGames_ >= tables_.GameCount) return;
    endedGames_ = tables_.GameCount;
    if (onGameEnded_) onGameEnded_(endedGames_);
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
      record.ids[static_cast<size_t>(slot.SlotId)].beforeOpen.ApplyTo(slot.QuitTime);
    }
    slotMap_.assign(static_cast<size_t>(head.PlayerCount()) + 1, kNoSlot);
    for (int ls = 1; ls <= head.PlayerCount(); ++ls) {
      PlayerSlot& from = head.Slot(ls);
      int& slot = slotOfId_[static_cast<size_t>(from.SlotId)];
      if (slot == kNoSlot) {
        slot = into.OpenSlot(from.SlotId);
        for (WeaponTally& t : from.KilledBy) t.weapon = weapons_[t.weapon];
        into.Slot(slot) = std::move(from);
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
      }
      slotMap_[static_cast<size_t>(ls)] = slot;
    }
    if (record.closed) into.EndTime = std::move(head.EndTime);
    if (!head.CellTallies().empty()) MergeCells(into, head.CellTallies());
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
  const std::function<void(int64_t)>& onGameEnded_;
  int64_t endedGames_ = 0;
  std::vector<WeaponId> weapons_;                   // chunk's weapon number -> log's
  std::array<int, kMaxSlots> slotOfId_;             // the current game's slots by id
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

void ParallelPass::Merge(ChunkResult& chunk) {
  merger_->Merge(chunk);
  if (chunk.buffer) freeBuffers_.push_back(std::move(chunk.buffer));
  if (onMerged) onMerged();
}

void ParallelPass::ReadChunk() {
  std::shared_ptr<std::vector<char>> held;
  if (!freeBuffers_.empty()) {
    held = std::move(freeBuffers_.back());
    freeBuffers_.pop_back();
  } else {
    held = std::make_shared<std::vector<char>>();
  }
  std::vector<char>& buffer = *held;
  if (buffer.size() < chunkBytes_ + carry_.size()) buffer.resize(chunkBytes_ + carry_.size());
  std::memcpy(buffer.data(), carry_.data(), carry_.size());
  size_t used = carry_.size();
  size_t cut = 0;  // the chunk ends after its last line feed
  while (true) {
    while (used < buffer.size() && !atEnd_) {
      const size_t n = read_(buffer.data() + used, buffer.size() - used);
      atEnd_ = n == 0;
      used += n;
      bytes_ += static_cast<int64_t>(n);
    }
    if (atEnd_ && !keepOpen_) {
      cut = used;
      break;
    }
    const void* lf = memrchr(buffer.data(), '\n', used);
    if (lf != nullptr || atEnd_) {
      // At the end of a log that stays open, the unfinished line waits.
      cut = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - buffer.data()) + 1 : 0;
      break;
    }
    buffer.resize(buffer.size() * 2);  // a line longer than a chunk
  }
  carry_.assign(buffer.data() + cut, used - cut);
  const std::string_view chunk(buffer.data(), cut);
  if (!pipeline_) {
    if (atEnd_) {
      // The whole log is one chunk: no thread is worth starting.
      lone_ = std::make_unique<LogAnalyzer>(tables_, options_);
      lone_->onGameEnded = onGameEnded;
      const std::string_view text(buffer.data(), used);
      lone_->Feed(text);
      if (!keepOpen_) lone_->Finish();
      if (gameBytes_) RecordGameBytes(tables_, text.substr(0, keepOpen_ ? cut : used));
      return;
    }
    // A pass empties the tables it starts on; the merge starts from the
    // same state.
    LogAnalyzer clearing(tables_, options_);
    merger_ = std::make_unique<ChunkMerger>(tables_, onGameEnded);
    pipeline_ = std::make_unique<OrderedPipeline<std::unique_ptr<ChunkResult>>>(threads_);
  }
  // At the end this chunk may be empty, when the log ended with the one
  // before: it only gives its buffer back.
  const bool last = atEnd_ && !keepOpen_;
  pipeline_->Submit([chunk, offset = offset_, last, options = options_, gameBytes = gameBytes_, held] {
    std::unique_ptr<ChunkResult> result = AnalyzeChunk(chunk, offset, last, options, gameBytes);
    result->buffer = held;
    return result;
  });
  offset_ += static_cast<int64_t>(chunk.size());
}

LogAnalyzer::Position ParallelPass::Where() const {
  assert(done_);
  if (lone_) return lone_->Where();
  return {merger_ ? merger_->EndedGames() : 0, carry_, bytes_};
}

std::unique_ptr<LogAnalyzer> ParallelPass::Continue(AnalyzerOptions options) {
  assert(done_ && keepOpen_);
  if (lone_ && options.tallyKills == options_.tallyKills) return std::move(lone_);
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
  ChunkMerger merger(tables_, onGameEnded);
  OrderedPipeline<std::unique_ptr<ChunkResult>> pipeline(threads_);
  for (size_t begin = 0; begin < text.size();) {
    // The chunk ends after the first line feed from its nominal end on.
    size_t end = begin + chunkBytes_;
    const void* lf = end < text.size() ? std::memchr(text.data() + end - 1, '\n', text.size() - (end - 1)) : nullptr;
    end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text.data()) + 1 : text.size();
    const std::string_view chunk = text.substr(begin, end - begin);
    pipeline.Submit([chunk, offset = static_cast<int64_t>(begin), last = end == text.size(), options = options_,
                     gameBytes = gameBytes_] { return AnalyzeChunk(chunk, offset, last, options, gameBytes); });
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
