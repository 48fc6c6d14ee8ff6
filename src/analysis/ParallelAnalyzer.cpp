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
#include <vector>

namespace fragtally {

namespace {

// One chunk's analysis, in tables of its own.
struct ChunkResult {
  int64_t offset = 0;  // where the chunk starts in the log
  GameTables tables;
  ContinuedGame head;
  int64_t endedGames = 0;   // the chunk's games 1..endedGames ended in it
  bool quietAtEnd = false;  // no event line after the chunk's last opening line
};

std::unique_ptr<ChunkResult> AnalyzeChunk(std::string_view text, int64_t offset, bool last, AnalyzerOptions options) {
  auto result = std::make_unique<ChunkResult>();
  result->offset = offset;
  LogAnalyzer pass(result->tables, options);
  pass.RecordContinuation(&result->head);
  pass.onGameEnded = [&r = *result](int64_t g) { r.endedGames = g; };
  pass.Feed(text);
  if (last) pass.Finish();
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
    const size_t headEnd = t.GameCount > 0 ? static_cast<size_t>(t.game(1).StartOffset) : text.size();
    head.lines.assign(text.substr(0, headEnd));
  }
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
  Merger(GameTables& tables, AnalyzerOptions options, const std::function<void(int64_t)>& onGameEnded)
      : tables_(tables), options_(options), onGameEnded_(onGameEnded) {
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
    if (chunk.head.firstGameRepeated && quiet_ && tables_.GameCount > 0 && local.GameCount > 0 &&
        local.game(1).StartTime == tables_.game(tables_.GameCount).StartTime) {
      quiet_ = Rebook(chunk.head.lines, chunk.offset);
      IndexSlots();
      return;
    }
    if (NeedsRebooking(chunk.head)) {
      Rebook(chunk.head.lines, chunk.offset);
      IndexSlots();
    } else {
      MergeHead(local.game(0), chunk.head);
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
        for (std::string Game::*text : {&Game::GameName, &Game::GameType, &Game::MapName}) {
          if ((game.*text).empty()) game.*text = std::move(current.*text);
        }
        current = std::move(game);
        folded = true;
      } else {
        EndCurrentGame();  // when the log did not close it, the next game's opening ends it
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
  bool Rebook(std::string_view lines, int64_t offset) {
    LogAnalyzer pass(tables_, options_, LogAnalyzer::Position{endedGames_, {}, offset, quiet_});
    pass.onGameEnded = [this](int64_t) { EndCurrentGame(); };
    pass.Feed(lines);
    if (!lines.empty() && lines.back() != '\n') pass.Finish();  // the log's last line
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
        AddNames(into.NamesOf(before[id]), quits.quitNames, quits.lastQuitName);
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
        if (!names.names.empty()) AddNames(into.NamesOf(slot), names.names, names.last);
      }
      slotMap_[static_cast<size_t>(ls)] = slot;
    }
    if (record.closed) into.EndTime = std::move(head.EndTime);
    for (ResultLine& r : head.Winners) into.Winners.push_back(std::move(r));
    for (ResultLine& r : head.Losers) into.Losers.push_back(std::move(r));
    if (!head.CellTallies().empty()) MergeCells(into, head.CellTallies());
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
  const std::function<void(int64_t)>& onGameEnded_;
  int64_t endedGames_ = 0;
  bool quiet_ = false;                              // no event line since the current game's opening line
  std::vector<WeaponId> weapons_;                   // chunk's weapon number -> log's
  std::array<int, kIds> slotOfId_;                  // the current game's slots by id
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
  // buffer (or -1) is freed once it is analysed.
  void Submit(std::string_view text, int64_t offset, bool last, int buffer) {
    std::unique_lock lock(mutex_);
    if (workers_.empty()) {
      for (unsigned t = 0; t < threads_; ++t) workers_.emplace_back([this] { Work(); });
    }
    Job& job = jobs_.emplace_back();
    job.text = text;
    job.offset = offset;
    job.last = last;
    job.buffer = buffer;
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
        result = AnalyzeChunk(job.text, job.offset, job.last, options_);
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
  Merger merger(tables_, options_, onGameEnded);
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
  while (!atEnd) {
    int id = -1;
    std::vector<char>& buffer = pipeline ? pipeline->AcquireBuffer(id) : first;
    if (buffer.size() < chunkBytes_ + carry.size()) buffer.resize(chunkBytes_ + carry.size());
    std::memcpy(buffer.data(), carry.data(), carry.size());
    size_t used = carry.size();
    size_t cut = 0;  // the chunk ends after its last line feed
    while (true) {
      while (used < buffer.size() && !atEnd) {
        const size_t n = read(buffer.data() + used, buffer.size() - used);
        atEnd = n == 0;
        used += n;
        bytes += static_cast<int64_t>(n);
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
      buffer.resize(buffer.size() * 2);  // a line longer than a chunk
    }
    carry.assign(buffer.data() + cut, used - cut);
    const std::string_view chunk(buffer.data(), cut);
    if (!pipeline) {
      if (atEnd) {
        auto pass = std::make_unique<LogAnalyzer>(tables_, options_);
        pass->onGameEnded = onGameEnded;
        pass->Feed(std::string_view(buffer.data(), used));
        if (next != nullptr) {
          *next = std::move(pass);  // it calls onGameEnded as it goes on
        } else {
          pass->Finish();
        }
        return;
      }
      StartAfresh(tables_, options_);
      merger = std::make_unique<Merger>(tables_, options_, onGameEnded);
      pipeline = std::make_unique<Pipeline>(threads_, options_, *merger);
      // A vector's bytes stay where they are when it moves.
      pipeline->Submit(chunk, offset, false, pipeline->AdoptBuffer(std::move(first)));
      offset += static_cast<int64_t>(chunk.size());
      continue;
    }
    // At the end this chunk may be empty, when the log ended with the one
    // before: it only returns its buffer.
    pipeline->Submit(chunk, offset, atEnd && next == nullptr, id);
    offset += static_cast<int64_t>(chunk.size());
  }
  pipeline->Finish();
  if (next != nullptr) {
    *next = std::make_unique<LogAnalyzer>(
        tables_, options_, LogAnalyzer::Position{merger->EndedGames(), std::move(carry), bytes, merger->QuietAtEnd()});
    (*next)->onGameEnded = onGameEnded;
  }
}

void AnalyzeLogParallel(GameTables& tables, std::string_view text, AnalyzerOptions options, ParallelOptions parallel) {
  ParallelAnalyzer(tables, options, parallel).Analyze(text);
}

}  // namespace fragtally
