#pragma once

// One or more logs read, followed and tallied: the one way both programs
// read logs. A session opens its logs, reads them on every core, goes on
// as the last one grows, and counts the kills of games that a first read
// left out, on demand and in the background. It does its work in bounded
// steps, Advance(deadline), so the caller (a window's timer, a command's
// loop, a worker thread of the caller's) never blocks for long and never
// needs a nested event loop.
//
// Threads. A session belongs to the thread that made it (the owner): every
// member but Stop() is called there, the tables change only inside
// Advance() and Tally(), and every callback is made there, from inside
// those. Worker threads of the session's own analyse chunks of the first
// read and count late tallies; they never touch the tables the owner
// reads. Dropping the session stops its threads (each finishes the chunk
// or the game in hand, a few milliseconds) and closes its logs.
//
// Several logs (a season) are read one after the other. Their games are
// numbered on across them, 1..GameCount(); each log keeps tables of its
// own, and a game keeps the name of its own log (Locate()). Only the last
// log is followed.
//
// Late tallies. With Tallies::Late, the first read of a plain log (not
// compressed, not a pipe) leaves the kill tallies out, which halves its
// cost, and keeps for each game a CRC-32 of its bytes. A game is tallied
// later by reading its bytes again through the descriptor the session
// already holds (pread, never opening the path again): only when they still
// have the CRC of the first read are they counted, so a log rewritten in
// place gives no wrong numbers. A game whose bytes changed stays untallied
// for good: Game::KillsTallied and GameResults::kills_tallied say so, and
// an output shows that the counts are missing rather than showing zeros.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Expected.h"
#include "GameResults.h"
#include "GameTables.h"
#include "ParallelAnalyzer.h"

namespace fragtally {

class LogFile;

struct SessionOptions {
  enum class Tallies {
    InPass,  // the first read counts kills (what the text and JSON reports want)
    Late,    // a plain log's first read leaves them for later (the window)
    Never,   // no kill is ever counted (the list of games)
    // The first read counts each player's kills by weapon, not whom they
    // killed (AnalyzerOptions::killsByVictim): for season totals alone.
    // Results() then has no kill counts, as for a game never tallied.
    PerPlayer,
  };
  Tallies tallies = Tallies::InPass;
  // The last log is followed as it grows: at its end the unfinished last
  // line waits for its line feed, and Advance() looks for more. A file
  // truncated or replaced under the same name is read from its new start,
  // its bytes going on as one stream. Can be changed with SetFollowing().
  bool follow = false;
  // Following begins where the first read ends: until then the logs are
  // taken as they are, so a file that shrinks meanwhile has changed and a
  // gzip stream cut short is damaged, as a window wants for what it shows
  // first. Lines written later start after the last one booked.
  bool followAfterFirstRead = false;
  // Only regular files are read, each opened without waiting: a pipe or a
  // device (also one swapped in for the path later) is refused, so that a
  // window never waits on one.
  bool regularFilesOnly = false;
  // The first read on every core. Off, one pass reads the log from its
  // start, and onGameEnded comes at each game's closing line exactly,
  // before any later line is booked (what a followed report writes).
  bool parallel = true;
  // Each game's tables are let go once onGameComplete returned, so a log of
  // any size fits in memory; GameCount() still counts them, and a game let
  // go is an empty game.
  bool releaseCompleteGames = false;
  // A log that fails (changed, damaged, unreadable) ends the season there;
  // with this, reading goes on with the next log, and Problems() lists each.
  bool readOnAfterProblem = false;
  // The first read of a plain regular file that is not followed looks at
  // its bytes where they lie, mapped, instead of copying them (see
  // LogFile::Map()): a command that reads a log once and goes. A window
  // keeps to plain reads.
  bool mapFiles = false;
  ParallelOptions parallelOptions = {};
};

// Why reading a log stopped short of its end.
struct ReadProblem {
  enum class Kind {
    Changed,  // the file shrank or was replaced while it was read (not followed)
    Damaged,  // its gzip stream is broken or cut short
    Failed,   // a read failed (an I/O error)
  };
  Kind kind = Kind::Failed;
  size_t log = 0;    // which log
  std::string path;  // as given
  std::string text;  // one line for the user: "input/output error", ...
};

// Where a game of the session is.
struct GameLocation {
  const GameTables* tables = nullptr;
  int64_t game = 0;              // number within its log: 1..tables->GameCount
  size_t log = 0;                // which log
  std::string_view logFileName;  // the file-name part of its log's path
};

class LogSession {
 public:
  using Clock = std::chrono::steady_clock;

  // What a step left to do.
  enum class Step {
    Working,   // more to do now: call Advance() again soon
    Waiting,   // following: all there is was read and tallied; call again
               // after a while, or when the file is seen to change
    Finished,  // nothing will change any more: the logs are read (or reading
               // stopped), and no tally waits
  };

  explicit LogSession(SessionOptions options = {});
  ~LogSession();
  LogSession(const LogSession&) = delete;
  LogSession& operator=(const LogSession&) = delete;

  // Opens every log, in season order; nothing is read yet. "-" is standard
  // input (once, as the last log). Fails, with "cannot read 'PATH': REASON",
  // on the first log that cannot be opened; the session is then unusable.
  Expected<void> Open(const std::vector<std::string>& paths);

  // Does work until the deadline or until there is nothing left to do now:
  // reads, hands chunks to the workers and merges what they finished,
  // follows, applies tallies counted in the background. Callbacks are made
  // from in here. Every step makes progress, so a caller that is always
  // late still gets its logs read; a step may overrun the deadline by the
  // time of one read (a few milliseconds), and a pipe's read may wait for
  // its writer. With nothing left to read, it waits for the background
  // tallies, until the deadline at most.
  Step Advance(Clock::time_point deadline);
  // Advances with no deadline until the step is not Working: the whole log
  // read (or, following, all there is now).
  Step AdvanceAll();

  // Asks the session to stop reading, from any thread (a signal handler's
  // flag, a cancel button): the next Advance() ends the read at what was
  // read and books it; no further log is read. Tallies that wait are still
  // counted, so Finished comes once they are applied. To drop everything at
  // once, drop the session.
  void Stop() { stopRequested_.store(true, std::memory_order_relaxed); }
  bool StopRequested() const { return stopRequested_.load(std::memory_order_relaxed); }

  // Whether the first read of every log is done: until then the tables
  // hold part of the logs only (and games still come in).
  bool FirstReadDone() const;
  // How much of the first read is done, 0..1, by the bytes of the files
  // (compressed bytes for a gzip log); 0 for a pipe.
  double Fraction() const;
  // Why reading stopped short, if it did; reading a log that fails stops
  // the season there, unless SessionOptions::readOnAfterProblem.
  const std::optional<ReadProblem>& Problem() const { return problem_; }
  // Every log that failed, in season order (the first is Problem()).
  const std::vector<ReadProblem>& Problems() const { return problems_; }

  // Following: see SessionOptions::follow. Turned off, the last line is
  // booked as it is, and the session finishes once it read what is there.
  // Turned on after a plain log was read to its end, reading goes on from
  // there (lines written later start after the last one booked).
  void SetFollowing(bool follow);
  bool Following() const { return options_.follow; }

  // Games of every log.
  int64_t GameCount() const;
  GameLocation Locate(int64_t g) const;  // g in 1..GameCount()
  size_t LogCount() const;
  const GameTables& Tables(size_t log) const;
  const std::string& LogPath(size_t log) const;
  std::string_view LogFileName(size_t log) const;  // file-name part of the path

  // Whether game g's kills are counted; false while they wait, or for good
  // once its bytes were found changed.
  bool Tallied(int64_t g) const;
  // Counts game g's kills now if they wait (on the owner's thread, a
  // fraction of a millisecond for a usual game); returns Tallied(g).
  bool Tally(int64_t g);
  // Games whose kills wait to be counted; the background worker counts them
  // in log order, and Advance() applies what it counted.
  int64_t WaitingTallies() const;

  // Game g's results, its kills tallied first if they wait: the one way an
  // output gets a game. number is g, the game's number in the session;
  // number_in_log and games_in_log count games within its log. Without
  // tallies, kills_tallied is false and every count of kills is missing (0),
  // which the output must say.
  GameResults Results(int64_t g);

  // Lets go of games 1..g, which their caller will never look at again (a
  // followed output that wrote them): they read as empty games from then
  // on, and GameCount() still counts them. The game lines book into is kept.
  void ReleaseGamesUpTo(int64_t g);

  // Called on the owner's thread, from inside Advance() (or Tally()):
  // game g's closing line was read, or the next game opened without one.
  // Each game once, in order. With the parallel first read, lines after the
  // closing line may already be booked.
  std::function<void(int64_t g)> onGameEnded;
  // Game g can no longer change: the next game opened, or its log is over.
  // Each game once, in order.
  std::function<void(int64_t g)> onGameComplete;
  // Game g's late tally was applied, or failed (see Tallied(g)): a window
  // showing it draws it again.
  std::function<void(int64_t g)> onGameTallied;

  // Tests: the open file of a log, to change it between two reads.
  LogFile& FileForTesting(size_t log);

 private:
  struct Log;
  struct TallyJob;
  class TallyWorker;
  struct State;

  void StartLog();
  void HandOverComplete(Log& log, int64_t upTo);
  void EndParallelRead();
  void FinishPass();
  void EndLog();
  bool NoteProblem(const Log& log);
  Step ReadOn(Clock::time_point deadline);
  // Applies what the tally worker counted, waiting for it until the
  // deadline at most.
  void ApplyTallies(Clock::time_point deadline);
  void Apply(const TallyJob& job, GameTables* counted);

  SessionOptions options_;
  std::atomic<bool> stopRequested_{false};
  std::optional<ReadProblem> problem_;
  std::vector<ReadProblem> problems_;
  std::vector<std::unique_ptr<Log>> logs_;
  std::unique_ptr<TallyWorker> tallies_;
  std::unique_ptr<State> state_;
};

}  // namespace fragtally
