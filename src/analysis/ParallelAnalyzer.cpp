#include "ParallelAnalyzer.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fragtally {

namespace {

// One chunk's analysis, in tables of its own.
struct ChunkResult {
  int64_t offset = 0;  // where the chunk starts in the log
  GameTables tables;
  ContinuedGame head;
  int64_t endedGames = 0;  // the chunk's games 1..endedGames ended in it
};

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
                                          AnalyzerOptions options) {
  auto result = std::make_unique<ChunkResult>();
  result->offset = offset;
  LogAnalyzer pass(result->tables, options);
  pass.RecordContinuation(&result->head);
  pass.onGameEnded = [&r = *result](int64_t g) { r.endedGames = g; };
  FeedChunk(pass, text, skipped);
  if (last) pass.Finish();
  return result;
}

// A pass empties the tables it starts on, keeping what the window keeps
// beside them; the merge starts from the same state.
void StartAfresh(GameTables& tables, AnalyzerOptions options) { LogAnalyzer clearing(tables, options); }

void AddTally(std::vector<WeaponTally>& tallies, WeaponId weapon, int64_t count) {
  for (WeaponTally& t : tallies) {
    if (t.weapon == weapon) {
      t.count += count;
      return;
    }
  }
  tallies.push_back({weapon, count});
}

// Merges chunk results, in log order, into the log's tables.
class Merger {
 public:
  Merger(GameTables& tables, const std::function<void(int64_t)>& onGameEnded)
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
    tables_.OutOfRangeIdLines += local.OutOfRangeIdLines;
    MergeHead(local.game(0), chunk.head);
    if (chunk.head.closed) EndCurrentGame();
    for (int64_t g = 1; g <= local.GameCount; ++g) {
      EndCurrentGame();                        // when the log did not close it, the next game's opening ends it
      tables_.game(tables_.GameCount).Trim();  // complete now: its chunk could not know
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

// Chunks handed to worker threads and merged in order as they finish. At
// most two chunks more than threads are in flight, so memory stays bounded
// however large the log.
class Pipeline {
 public:
  Pipeline(unsigned threads, AnalyzerOptions options, Merger& merger)
      : threads_(threads), options_(options), merger_(merger), maxInFlight_(static_cast<size_t>(threads) + 2) {}

  ~Pipeline() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Takes a buffer the caller filled into the pool; returns its number.
  int AdoptBuffer(std::vector<char>&& buffer) {
    std::lock_guard lock(mutex_);
    buffers_.push_back(std::make_unique<std::vector<char>>(std::move(buffer)));
    return static_cast<int>(buffers_.size()) - 1;
  }

  // A buffer to read the next chunk into: a free one, or a new one while
  // fewer than the chunks in flight need; else waits for a worker to free
  // one, merging finished chunks meanwhile.
  std::vector<char>& AcquireBuffer(int& id) {
    std::unique_lock lock(mutex_);
    while (true) {
      if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
        return *buffers_[static_cast<size_t>(id)];
      }
      if (buffers_.size() <= maxInFlight_) {
        buffers_.push_back(std::make_unique<std::vector<char>>());
        id = static_cast<int>(buffers_.size()) - 1;
        return *buffers_.back();
      }
      if (!MergeFront(lock, false)) changed_.wait(lock);
    }
  }

  // Hands a chunk, which starts at offset in the log, to the workers;
  // buffer (or -1) is freed once it is analysed. skipped: see FeedChunk.
  void Submit(std::string_view text, int64_t offset, bool last, int buffer, int64_t skipped = 0) {
    std::unique_lock lock(mutex_);
    if (workers_.empty()) {
      for (unsigned t = 0; t < threads_; ++t) workers_.emplace_back([this] { Work(); });
    }
    Job& job = jobs_.emplace_back();
    job.text = text;
    job.offset = offset;
    job.last = last;
    job.buffer = buffer;
    job.skipped = skipped;
    changed_.notify_all();
    while (MergeFront(lock, jobs_.size() > maxInFlight_)) {
    }
  }

  // Merges every chunk handed over.
  void Finish() {
    std::unique_lock lock(mutex_);
    while (MergeFront(lock, true)) {
    }
  }

 private:
  struct Job {
    std::string_view text;
    int64_t offset = 0;
    bool last = false;
    int buffer = -1;
    int64_t skipped = 0;
    bool done = false;
    std::unique_ptr<ChunkResult> result;
    std::exception_ptr error;
  };

  // Merges the oldest chunk if it is analysed (or, with wait, once it is);
  // false when there is nothing to merge now.
  bool MergeFront(std::unique_lock<std::mutex>& lock, bool wait) {
    if (jobs_.empty()) return false;
    if (!jobs_.front().done) {
      if (!wait) return false;
      changed_.wait(lock, [this] { return jobs_.front().done; });
    }
    std::unique_ptr<ChunkResult> result = std::move(jobs_.front().result);
    const std::exception_ptr error = jobs_.front().error;
    jobs_.pop_front();
    ++first_;
    lock.unlock();
    if (error) {
      lock.lock();
      std::rethrow_exception(error);
    }
    merger_.Merge(*result);
    result.reset();
    lock.lock();
    return true;
  }

  void Work() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return stop_ || next_ < first_ + jobs_.size(); });
      if (stop_) return;
      Job& job = jobs_[next_ - first_];  // a deque keeps its elements in place
      ++next_;
      lock.unlock();
      std::unique_ptr<ChunkResult> result;
      std::exception_ptr error;
      try {
        result = AnalyzeChunk(job.text, job.offset, job.skipped, job.last, options_);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      job.result = std::move(result);
      job.error = error;
      job.done = true;
      if (job.buffer >= 0) free_.push_back(job.buffer);
      changed_.notify_all();
    }
  }

  const unsigned threads_;
  const AnalyzerOptions options_;
  Merger& merger_;
  const size_t maxInFlight_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;  // handed over and not yet merged, oldest first
  size_t first_ = 0;      // number of jobs_.front() since the start
  size_t next_ = 0;       // number of the next job for a worker
  bool stop_ = false;
  std::vector<std::thread> workers_;
  std::vector<std::unique_ptr<std::vector<char>>> buffers_;
  std::vector<int> free_;
};

}  // namespace

ParallelAnalyzer::ParallelAnalyzer(GameTables& tables, AnalyzerOptions options, ParallelOptions parallel)
    : tables_(tables),
      options_(options),
      threads_(parallel.threads != 0 ? parallel.threads : std::max(1u, std::thread::hardware_concurrency())),
      chunkBytes_(std::max<size_t>(parallel.chunkBytes, 1)) {}

void ParallelAnalyzer::Analyze(std::string_view text) {
  if (text.size() <= chunkBytes_) {
    LogAnalyzer pass(tables_, options_);
    pass.onGameEnded = onGameEnded;
    pass.Feed(text);
    pass.Finish();
    return;
  }
  StartAfresh(tables_, options_);
  Merger merger(tables_, onGameEnded);
  Pipeline pipeline(threads_, options_, merger);
  for (size_t begin = 0; begin < text.size();) {
    // The chunk ends after the first line feed from its nominal end on.
    size_t end = begin + chunkBytes_;
    const void* lf = end < text.size() ? std::memchr(text.data() + end - 1, '\n', text.size() - (end - 1)) : nullptr;
    end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text.data()) + 1 : text.size();
    pipeline.Submit(text.substr(begin, end - begin), static_cast<int64_t>(begin), end == text.size(), -1);
    begin = end;
  }
  pipeline.Finish();
}

void ParallelAnalyzer::Analyze(const ReadFunction& read) { Run(read, nullptr); }

std::unique_ptr<LogAnalyzer> ParallelAnalyzer::AnalyzeAndContinue(const ReadFunction& read) {
  std::unique_ptr<LogAnalyzer> next;
  Run(read, &next);
  return next;
}

void ParallelAnalyzer::Run(const ReadFunction& read, std::unique_ptr<LogAnalyzer>* next) {
  // The first chunk is read here; a log of one chunk needs no more.
  std::vector<char> first;
  std::unique_ptr<Merger> merger;
  std::unique_ptr<Pipeline> pipeline;
  std::string carry;  // the unfinished last line of the chunk before
  int64_t bytes = 0;
  int64_t offset = 0;  // where the next chunk starts in the log
  bool atEnd = false;
  // The carried line is longer than a line may be: it holds its first
  // kMaxLineBytes, and the rest is dropped as it is read, up to its line
  // feed. So neither a buffer nor the carry grows with a line.
  bool skipping = false;
  int64_t carrySkipped = 0;  // bytes of the carried line already dropped
  while (!atEnd) {
    int id = -1;
    std::vector<char>& buffer = pipeline ? pipeline->AcquireBuffer(id) : first;
    if (buffer.size() < chunkBytes_ + carry.size()) buffer.resize(chunkBytes_ + carry.size());
    std::memcpy(buffer.data(), carry.data(), carry.size());
    size_t used = carry.size();
    int64_t skipped = std::exchange(carrySkipped, 0);  // dropped after the first line's kept part
    size_t cut = 0;                                    // the chunk ends after its last line feed
    while (true) {
      while (used < buffer.size() && !atEnd) {
        char* const into = buffer.data() + used;
        size_t n = read(into, buffer.size() - used);
        atEnd = n == 0;
        bytes += static_cast<int64_t>(n);
        if (skipping) {
          const void* lf = std::memchr(into, '\n', n);
          const size_t drop = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - into) : n;
          std::memmove(into, into + drop, n - drop);
          n -= drop;
          skipped += static_cast<int64_t>(drop);
          skipping = lf == nullptr;
        }
        used += n;
      }
      if (atEnd && next == nullptr) {
        cut = used;
        break;
      }
      const void* lf = memrchr(buffer.data(), '\n', used);
      if (lf != nullptr || atEnd) {
        // At the end of a log that stays open, the unfinished line waits.
        cut = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - buffer.data()) + 1 : 0;
        break;
      }
      if (used > kMaxLineBytes) {
        // One line fills the buffer, and it is longer than a line may be.
        skipped += static_cast<int64_t>(used - kMaxLineBytes);
        used = kMaxLineBytes;
        skipping = true;
        continue;
      }
      buffer.resize(buffer.size() * 2);  // a line longer than a chunk
    }
    const std::string_view chunk(buffer.data(), cut);
    if (!pipeline && atEnd) {
      auto pass = std::make_unique<LogAnalyzer>(tables_, options_);
      pass->onGameEnded = onGameEnded;
      FeedChunk(*pass, std::string_view(buffer.data(), used), skipped);
      if (next != nullptr) {
        *next = std::move(pass);  // it calls onGameEnded as it goes on
      } else {
        pass->Finish();
      }
      return;
    }
    if (cut == 0 && skipped > 0) {
      // Nothing but the unfinished over-long line, at the end of a log that
      // stays open: it is carried, as dropped so far.
      carrySkipped = skipped;
      skipped = 0;
    }
    size_t tail = used - cut;
    if (tail > kMaxLineBytes) {
      // The carried line is over-long already: only its kept part goes on.
      carrySkipped += static_cast<int64_t>(tail - kMaxLineBytes);
      tail = kMaxLineBytes;
      skipping = true;
    }
    carry.assign(buffer.data() + cut, tail);
    if (!pipeline) {
      StartAfresh(tables_, options_);
      merger = std::make_unique<Merger>(tables_, onGameEnded);
      pipeline = std::make_unique<Pipeline>(threads_, options_, *merger);
      // A vector's bytes stay where they are when it moves.
      pipeline->Submit(chunk, offset, false, pipeline->AdoptBuffer(std::move(first)), skipped);
    } else {
      // At the end this chunk may be empty, when the log ended with the one
      // before: it only returns its buffer.
      pipeline->Submit(chunk, offset, atEnd && next == nullptr, id, skipped);
    }
    offset += static_cast<int64_t>(chunk.size()) + skipped;
  }
  pipeline->Finish();
  if (next != nullptr) {
    *next = std::make_unique<LogAnalyzer>(tables_, options_,
                                          LogAnalyzer::Position{merger->EndedGames(), std::move(carry), bytes, offset});
    (*next)->onGameEnded = onGameEnded;
  }
}

void AnalyzeLogParallel(GameTables& tables, std::string_view text, AnalyzerOptions options, ParallelOptions parallel) {
  ParallelAnalyzer(tables, options, parallel).Analyze(text);
}

}  // namespace fragtally
