#include "LogSession.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Crc32.h"
#include "LogAnalyzer.h"
#include "LogFile.h"

namespace fragtally {

namespace {

std::string_view FileNamePart(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads size bytes at offset through fd; false if they are not all there.
bool ReadAt(int fd, int64_t offset, std::string& bytes, size_t size) {
  bytes.resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n =
        ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Whether the file behind fd starts with the gzip magic; such a stream
// cannot be entered at a game's offset.
bool StartsCompressed(int fd) {
  std::string magic;
  return ReadAt(fd, 0, magic, 2) && magic[0] == '\x1f' && magic[1] == '\x8b';
}

// The largest chunk a mapped log is cut into.
constexpr size_t kLargestMappedChunk = size_t{8} << 20;

// The pass the session's tallies ask for; a first read whose kills are
// left for later counts none.
AnalyzerOptions PassOptions(SessionOptions::Tallies tallies, bool leftForLater) {
  return {.tallyKills = tallies != SessionOptions::Tallies::Never && !leftForLater,
          .killsByVictim = tallies != SessionOptions::Tallies::PerPlayer};
}

}  // namespace

// The bytes of one game read again, checked and counted: on the worker or,
// for a game wanted at once, on the owner's thread.
struct LogSession::TallyJob {
  int64_t global = 0;  // the game's number in the session
  size_t log = 0;
  int64_t game = 0;  // within its log
  int fd = -1;
  int64_t start = 0;
  int64_t bytes = 0;
  uint32_t crc = 0;

  // Null when the bytes are not those the first read booked.
  std::unique_ptr<GameTables> Count() const {
    std::string text;
    if (start < 0 || bytes < 0 || !ReadAt(fd, start, text, static_cast<size_t>(bytes))) return nullptr;
    if (Crc32(0, text) != crc) return nullptr;
    return CountGameKills(text);
  }
};

// Counts waiting games in log order on a thread of its own. The owner takes
// what it counted (Ready), or takes a game out of its hands to count it at
// once (Claim).
class LogSession::TallyWorker {
 public:
  ~TallyWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Games of one log, in order, after every game added before.
  void Add(std::vector<TallyJob> jobs) {
    if (jobs.empty()) return;
    std::lock_guard lock(mutex_);
    for (TallyJob& job : jobs) {
      assert(entries_.empty() || entries_.back().job.global < job.global);
      entries_.push_back(Entry{std::move(job), Status::Waiting, nullptr});
      ++waiting_;
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
    changed_.notify_all();
  }

  struct Counted {
    TallyJob job;
    std::unique_ptr<GameTables> tables;  // null: the bytes changed
  };

  // Game global out of the worker's hands: counted here if it waits, or
  // once the worker is done with it. Nothing when it is not the worker's.
  std::optional<Counted> Claim(int64_t global) {
    std::unique_lock lock(mutex_);
    Entry* entry = Find(global);
    if (entry == nullptr || entry->status == Status::Taken) return std::nullopt;
    if (entry->status == Status::Waiting) {
      entry->status = Status::Taken;
      --waiting_;
      const TallyJob job = entry->job;
      lock.unlock();
      return Counted{job, job.Count()};
    }
    changed_.wait(lock, [entry] { return entry->status == Status::Counted; });
    return Take(*entry);
  }

  // What the worker counted, waiting until the deadline at most for a first
  // result while games wait.
  std::vector<Counted> Ready(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    const auto any = [this] { return !ready_.empty() || waiting_ == 0; };
    if (deadline == Clock::time_point::max()) {
      changed_.wait(lock, any);
    } else {
      changed_.wait_until(lock, deadline, any);
    }
    std::vector<Counted> counted;
    for (const int64_t global : ready_) {
      Entry* entry = Find(global);
      if (entry != nullptr && entry->status == Status::Counted) counted.push_back(Take(*entry));
    }
    ready_.clear();
    return counted;
  }

  // Games not yet handed to the owner.
  int64_t Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  enum class Status : uint8_t { Waiting, Counting, Counted, Taken };
  struct Entry {
    TallyJob job;
    Status status = Status::Waiting;
    std::unique_ptr<GameTables> counted;
  };

  Entry* Find(int64_t global) {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), global,
                                     [](const Entry& e, int64_t g) { return e.job.global < g; });
    return at != entries_.end() && at->job.global == global ? &*at : nullptr;
  }

  Counted Take(Entry& entry) {
    entry.status = Status::Taken;
    --waiting_;
    return Counted{entry.job, std::move(entry.counted)};
  }

  void Work() {
    std::unique_lock lock(mutex_);
    while (true) {
      while (next_ < entries_.size() && entries_[next_].status != Status::Waiting) ++next_;
      if (stop_) return;
      if (next_ == entries_.size()) {
        changed_.wait(lock, [this] { return stop_ || next_ < entries_.size(); });
        continue;
      }
      // Entries are only appended: an index stays valid, a reference would not.
      const size_t at = next_;
      entries_[at].status = Status::Counting;
      const TallyJob job = entries_[at].job;
      lock.unlock();
      std::unique_ptr<GameTables> counted = job.Count();
      lock.lock();
      entries_[at].counted = std::move(counted);
      entries_[at].status = Status::Counted;
      ready_.push_back(job.global);
      changed_.notify_all();
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> entries_;  // by game number
  size_t next_ = 0;            // no entry before it waits
  int64_t waiting_ = 0;        // entries not taken
  std::vector<int64_t> ready_;
  bool stop_ = false;
  std::thread thread_;
};

struct LogSession::Log {
  std::string path;
  LogFile file;
  GameTables tables;
  int64_t gamesBefore = 0;  // games of the logs before it
  int64_t completed = 0;    // games handed to onGameComplete
  int tallyFd = -1;         // a duplicate of the file's descriptor, for late tallies
  ~Log() {
    if (tallyFd >= 0) ::close(tallyFd);
  }
};

struct LogSession::State {
  enum class Phase { NotStarted, Parallel, Sequential, Done };
  Phase phase = Phase::NotStarted;
  size_t current = 0;  // the log being read
  bool lateTallies = false;
  bool finished = false;  // the current pass booked its last line
  bool firstReadDone = false;
  std::unique_ptr<ParallelPass> parallel;
  std::unique_ptr<LogAnalyzer> pass;
  int64_t bytesOfLogsRead = 0;  // file sizes of the logs read before the current one
  int64_t totalBytes = 0;
};

LogSession::LogSession(SessionOptions options) : options_(options), state_(std::make_unique<State>()) {}

LogSession::~LogSession() {
  // The workers go before the tables and the files they read.
  state_.reset();
  tallies_.reset();
}

Expected<void> LogSession::Open(const std::vector<std::string>& paths) {
  assert(logs_.empty());
  if (paths.empty()) return Unexpected{"no log to read"};
  for (const std::string& path : paths) {
    auto log = std::make_unique<Log>();
    log->path = path;
    std::string error;
    if (!log->file.Open(path, error, options_.regularFilesOnly)) {
      logs_.clear();
      return Unexpected{"cannot read '" + path + "': " + error};
    }
    state_->totalBytes += log->file.FileSize();
    logs_.push_back(std::move(log));
  }
  logs_.back()->file.SetFollowing(options_.follow && !options_.followAfterFirstRead);
  return {};
}

void LogSession::SetFollowing(bool follow) {
  options_.follow = follow;
  if (logs_.empty()) return;
  State& s = *state_;
  if (options_.followAfterFirstRead && !s.firstReadDone) return;  // taken up where the first read ends
  Log& log = *logs_.back();
  log.file.SetFollowing(follow);
  // A log read to its end is followed from there: lines written later
  // start after its last line, booked as it was.
  if (follow && s.phase == State::Phase::Done && s.pass && !problem_ && !StopRequested() && log.file.IsRegularFile()) {
    s.phase = State::Phase::Sequential;
    s.finished = false;
  }
}

void LogSession::StartLog() {
  State& s = *state_;
  Log& log = *logs_[s.current];
  if (s.current > 0) {
    const Log& before = *logs_[s.current - 1];
    log.gamesBefore = before.gamesBefore + before.tables.GameCount;
  }
  s.finished = false;
  const bool regular = log.file.IsRegularFile();
  const bool last = s.current + 1 == logs_.size();
  s.lateTallies = options_.tallies == SessionOptions::Tallies::Late && options_.parallel && regular &&
                  log.file.Descriptor() >= 0 && !StartsCompressed(log.file.Descriptor());
  if (s.lateTallies) {
    log.tallyFd = ::dup(log.file.Descriptor());
    if (log.tallyFd < 0) s.lateTallies = false;
  }
  const AnalyzerOptions analyzer = PassOptions(options_.tallies, s.lateTallies);
  const auto ended = [this, &log](int64_t g) {
    if (onGameEnded) onGameEnded(log.gamesBefore + g);
  };
  if (!options_.parallel) {
    s.pass = std::make_unique<LogAnalyzer>(log.tables, analyzer);
    s.pass->onGameEnded = ended;
    s.phase = State::Phase::Sequential;
    return;
  }
  ParallelOptions parallel = options_.parallelOptions;
  parallel.gameBytes = s.lateTallies;
  // A log of one chunk or less is read on this thread, copied as it is.
  const bool mapped = options_.mapFiles && regular && !(last && options_.follow) &&
                      log.file.FileSize() > static_cast<int64_t>(parallel.chunkBytes) && log.file.Map();
  if (mapped) {
    // Chunks in place take no buffers: a large log is cut into larger ones,
    // which keeps the workers busier between merges.
    parallel.chunkBytes =
        std::max(parallel.chunkBytes, std::min(kLargestMappedChunk, static_cast<size_t>(log.file.FileSize()) / 128));
  }
  // The last log of a regular file stays open: it may be followed, and its
  // unfinished last line waits until it is known whether it is.
  s.parallel = std::make_unique<ParallelPass>(
      log.tables, analyzer, parallel,
      [this, &log](char* buffer, size_t size) -> size_t {
        while (log.file.state() == LogFile::State::Reading && !StopRequested()) {
          const size_t n = log.file.ReadInto(buffer, size);
          if (n > 0) return n;
        }
        return 0;
      },
      last&& regular);
  if (mapped) s.parallel->ReadInPlace(log.file, [this] { return StopRequested(); });
  s.parallel->onGameEnded = ended;
  s.parallel->onMerged = [this, &log] { HandOverComplete(log, log.tables.GameCount - 1); };
  s.phase = State::Phase::Parallel;
}

void LogSession::HandOverComplete(Log& log, int64_t upTo) {
  for (; log.completed < upTo; ++log.completed) {
    const int64_t g = log.completed + 1;
    if (onGameComplete) onGameComplete(log.gamesBefore + g);
    if (options_.releaseCompleteGames) log.tables.ReleaseGamesUpTo(g);
  }
}

void LogSession::EndParallelRead() {
  State& s = *state_;
  Log& log = *logs_[s.current];
  std::unique_ptr<ParallelPass> parallel = std::move(s.parallel);
  log.file.Unmap();  // the pass is done with its bytes
  const bool keptOpen = s.current + 1 == logs_.size() && log.file.IsRegularFile();
  const int64_t games = log.tables.GameCount;
  if (s.lateTallies) {
    std::vector<TallyJob> jobs;
    for (int64_t g = 1; g <= games; ++g) {
      const Game& game = log.tables.game(g);
      jobs.push_back({log.gamesBefore + g, s.current, g, log.tallyFd, game.StartOffset, game.ByteCount, game.BytesCrc});
    }
    if (keptOpen && !jobs.empty()) {
      // The last game goes on with a pass that counts kills: it is counted
      // now, before that pass books more of its lines.
      const TallyJob lastGame = jobs.back();
      jobs.pop_back();
      std::unique_ptr<GameTables> counted = lastGame.Count();
      if (counted) ApplyGameKills(log.tables, games, *counted);
    }
    if (!tallies_) tallies_ = std::make_unique<TallyWorker>();
    tallies_->Add(std::move(jobs));
  }
  if (keptOpen) {
    s.pass = parallel->Continue(PassOptions(options_.tallies, false));
    s.phase = State::Phase::Sequential;
  } else {
    s.finished = true;
    EndLog();
  }
}

void LogSession::FinishPass() {
  State& s = *state_;
  if (s.pass && !s.finished) s.pass->Finish();
  s.finished = true;
}

void LogSession::EndLog() {
  State& s = *state_;
  Log& log = *logs_[s.current];
  FinishPass();
  HandOverComplete(log, log.tables.GameCount);
  s.bytesOfLogsRead += log.file.FileSize();
  const bool failed = NoteProblem(log) && !options_.readOnAfterProblem;
  if (failed || StopRequested() || s.current + 1 == logs_.size()) {
    s.phase = State::Phase::Done;
    s.firstReadDone = true;
    return;
  }
  s.pass.reset();
  ++s.current;
  StartLog();
}

bool LogSession::NoteProblem(const Log& log) {
  ReadProblem::Kind kind;
  switch (log.file.state()) {
    case LogFile::State::Changed:
      kind = ReadProblem::Kind::Changed;
      break;
    case LogFile::State::Damaged:
      kind = ReadProblem::Kind::Damaged;
      break;
    case LogFile::State::Failed:
      kind = ReadProblem::Kind::Failed;
      break;
    default:
      return false;
  }
  problems_.push_back(ReadProblem{kind, state_->current, log.path, log.file.Problem()});
  if (!problem_) problem_ = problems_.front();
  return true;
}

// Feeds the sequential pass what the file has, to the deadline; then, at
// the end of what is there, follows or ends the log.
LogSession::Step LogSession::ReadOn(Clock::time_point deadline) {
  State& s = *state_;
  Log& log = *logs_[s.current];
  const bool last = s.current + 1 == logs_.size();
  while (log.file.state() == LogFile::State::Reading && !StopRequested()) {
    const std::string_view piece = log.file.Read();
    if (!piece.empty()) {
      s.pass->Feed(piece);
      HandOverComplete(log, log.tables.GameCount - 1);
    }
    if (Clock::now() >= deadline) return Step::Working;
  }
  if (StopRequested() || log.file.state() != LogFile::State::End || !last || !options_.follow ||
      !log.file.IsRegularFile()) {
    // A pipe that closed, a log read to its end, or one that failed: it is
    // over, and so is its last game.
    EndLog();
    return Step::Working;
  }
  if (!s.firstReadDone && options_.followAfterFirstRead) log.file.SetFollowing(true);
  s.firstReadDone = true;
  const LogFile::PollResult polled = log.file.Poll();
  if (polled == LogFile::PollResult::Grown || polled == LogFile::PollResult::Restarted) return Step::Working;
  return Step::Waiting;
}

LogSession::Step LogSession::Advance(Clock::time_point deadline) {
  State& s = *state_;
  if (logs_.empty()) return Step::Finished;
  if (s.phase == State::Phase::NotStarted) StartLog();
  while (true) {
    ApplyTallies(Clock::time_point::min());
    Step step = Step::Working;
    switch (s.phase) {
      case State::Phase::NotStarted:
        break;
      case State::Phase::Parallel:
        if (s.parallel->Advance(deadline)) EndParallelRead();
        break;
      case State::Phase::Sequential:
        step = ReadOn(deadline);
        break;
      case State::Phase::Done:
        step = Step::Finished;
        break;
    }
    if (step == Step::Working) {
      if (Clock::now() >= deadline) return step;
      continue;
    }
    // Nothing to read now: what is left is the tallies in the background.
    if (!tallies_ || tallies_->Waiting() == 0) return step;
    ApplyTallies(deadline);
    if (Clock::now() >= deadline) return Step::Working;
  }
}

LogSession::Step LogSession::AdvanceAll() {
  Step step;
  do {
    step = Advance(Clock::time_point::max());
  } while (step == Step::Working);
  return step;
}

void LogSession::ApplyTallies(Clock::time_point deadline) {
  if (!tallies_) return;
  for (TallyWorker::Counted& counted : tallies_->Ready(deadline)) Apply(counted.job, counted.tables.get());
}

void LogSession::Apply(const TallyJob& job, GameTables* counted) {
  GameTables& tables = logs_[job.log]->tables;
  if (counted != nullptr) ApplyGameKills(tables, job.game, *counted);
  if (onGameTallied) onGameTallied(job.global);
}

bool LogSession::FirstReadDone() const { return state_->firstReadDone; }

double LogSession::Fraction() const {
  const State& s = *state_;
  if (s.firstReadDone) return 1.0;
  if (s.totalBytes <= 0 || logs_.empty()) return 0.0;
  const int64_t done = s.bytesOfLogsRead + logs_[s.current]->file.FilePosition();
  return std::clamp(static_cast<double>(done) / static_cast<double>(s.totalBytes), 0.0, 1.0);
}

int64_t LogSession::GameCount() const {
  const State& s = *state_;
  if (logs_.empty()) return 0;
  const Log& log = *logs_[std::min(s.current, logs_.size() - 1)];
  return log.gamesBefore + log.tables.GameCount;
}

GameLocation LogSession::Locate(int64_t g) const {
  static const GameTables kNoTables;
  if (logs_.empty()) return {&kNoTables, g, 0, {}};
  size_t at = 0;
  const size_t reached = std::min(state_->current, logs_.size() - 1);
  while (at < reached && g > logs_[at + 1]->gamesBefore) ++at;
  const Log& log = *logs_[at];
  return {&log.tables, g - log.gamesBefore, at, FileNamePart(log.path)};
}

size_t LogSession::LogCount() const { return logs_.size(); }
const GameTables& LogSession::Tables(size_t log) const { return logs_.at(log)->tables; }
const std::string& LogSession::LogPath(size_t log) const { return logs_.at(log)->path; }
std::string_view LogSession::LogFileName(size_t log) const { return FileNamePart(logs_.at(log)->path); }

bool LogSession::Tallied(int64_t g) const {
  const GameLocation at = Locate(g);
  return at.tables->game(at.game).KillsTallied;
}

bool LogSession::Tally(int64_t g) {
  if (Tallied(g) || !tallies_) return Tallied(g);
  if (std::optional<TallyWorker::Counted> counted = tallies_->Claim(g)) Apply(counted->job, counted->tables.get());
  return Tallied(g);
}

int64_t LogSession::WaitingTallies() const { return tallies_ ? tallies_->Waiting() : 0; }

GameResults LogSession::Results(int64_t g) {
  Tally(g);
  const GameLocation at = Locate(g);
  GameResults results = ComputeGameResults(*at.tables, at.game);
  results.number = g;
  return results;
}

LogFile& LogSession::FileForTesting(size_t log) { return logs_.at(log)->file; }

void LogSession::ReleaseGamesUpTo(int64_t g) {
  if (g < 1 || g > GameCount()) return;
  const GameLocation at = Locate(g);
  for (size_t l = 0; l < at.log; ++l) logs_[l]->tables.ReleaseGamesUpTo(logs_[l]->tables.GameCount);
  logs_[at.log]->tables.ReleaseGamesUpTo(at.game);
}

}  // namespace fragtally
