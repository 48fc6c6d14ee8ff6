#pragma once

// The analysis of a whole log on every core. The log is cut into large
// chunks at line ends; each chunk is analysed on its own, into tables of its
// own, and the chunks are merged in log order into the tables the
// sequential pass (LogAnalyzer) would leave: the same games, slot numbers,
// tally order and weapon numbers, byte for byte.
//
// The merge rests on what a chunk can know by itself:
// - its games that open in it are whole from their start, and move over as
//   they are, their weapon numbers renumbered to the log's;
// - its lines before its first game-opening line continue the log's last
//   game: their slots belong to ids, so they map to that game's slots in
//   order of first appearance, opening slots for ids the game had not met;
// - the quit and closing lines among those need to know which ids had
//   slots before the chunk; the chunk records them (ContinuedGame) and the
//   merge applies them to what came before.
//
// A log that is still growing is read with LogAnalyzer, which is fed as the
// bytes come; this is for a log that is there as a whole.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GameTables.h"
#include "LogAnalyzer.h"

namespace fragtally {

struct ParallelOptions {
  // Threads that analyse chunks; 0: one per core.
  unsigned threads = 0;
  // About this many bytes per chunk: large enough that the merge costs
  // nothing next to the analysis, small enough that the chunks in flight
  // (a few per thread) keep memory low.
  size_t chunkBytes = size_t{2} << 20;
  // Each game keeps the CRC-32 and the count of its bytes (Game::BytesCrc,
  // Game::ByteCount), for a pass without tallies whose games are tallied
  // later from their bytes read again.
  bool gameBytes = false;
};

// Fills buffer with up to size bytes of the log and returns how many it
// wrote; 0 when the log is over (or reading should stop).
using ReadFunction = std::function<size_t(char* buffer, size_t size)>;

class LogFile;
template <typename Result>
class OrderedPipeline;
struct ChunkResult;
class ChunkMerger;

// The parallel pass in steps, for a caller that must not wait long: each
// Advance() reads chunks and hands them to the workers, and merges those
// analysed, until a deadline. A log of one chunk or less is analysed on
// the calling thread.
class ParallelPass {
 public:
  using Clock = std::chrono::steady_clock;

  // keepOpen: the log stays open, as for ParallelAnalyzer::AnalyzeAndContinue.
  ParallelPass(GameTables& tables, AnalyzerOptions options, ParallelOptions parallel, ReadFunction read, bool keepOpen);
  ~ParallelPass();
  ParallelPass(const ParallelPass&) = delete;
  ParallelPass& operator=(const ParallelPass&) = delete;

  // Works until the deadline (overrunning it by the read of a chunk at
  // most); true once read() gave 0 and every chunk is merged. The tables
  // change only in here.
  bool Advance(Clock::time_point deadline);
  bool Done() const { return done_; }

  // Once done: where the log ends now, for a pass that goes on from there
  // (with keepOpen, its unfinished last line waits in it).
  LogAnalyzer::Position Where() const;
  // Once done with keepOpen: the pass that goes on, with these options.
  std::unique_ptr<LogAnalyzer> Continue(AnalyzerOptions options);

  // Bytes read() gave so far.
  int64_t BytesRead() const { return bytes_; }

  // The log's file is mapped (LogFile::Map()): chunks are cut from its
  // bytes where they lie, copying nothing, and each one's bytes are checked
  // (LogFile::Intact()) before it is merged; a file that changed under them
  // ends the pass with what was merged before. read() gives what the
  // mapping does not: a line longer than a chunk, the unfinished last line
  // and whatever follows the mapping. Until stopped() says so. Set before
  // the first Advance().
  void ReadInPlace(LogFile& file, std::function<bool()> stopped);

  // As ParallelAnalyzer::onGameEnded; set before the first Advance().
  std::function<void(int64_t game)> onGameEnded;
  // Called after each chunk is merged: games before the last one can no
  // longer change.
  std::function<void()> onMerged;

 private:
  // Reads the next chunk and hands it over (or analyses a lone chunk).
  void ReadChunk();
  // Hands over the next chunk from the mapping; false when it has none that
  // can be taken in place.
  bool ReadChunkInPlace();
  void StartPipeline();
  void Merge(ChunkResult& chunk);

  GameTables& tables_;
  const AnalyzerOptions options_;
  const unsigned threads_;
  const size_t chunkBytes_;
  const bool gameBytes_;
  const bool keepOpen_;
  ReadFunction read_;
  std::unique_ptr<ChunkMerger> merger_;
  std::unique_ptr<OrderedPipeline<std::unique_ptr<ChunkResult>>> pipeline_;
  std::vector<std::shared_ptr<std::vector<char>>> freeBuffers_;
  std::unique_ptr<LogAnalyzer> lone_;  // the pass over a log of one chunk
  std::string carry_;                  // the unfinished last line of the chunk before
  // The carried line is longer than a line may be: it holds its first
  // kMaxLineBytes, and the rest is dropped as it is read, up to its line
  // feed. So neither a buffer nor the carry grows with a line.
  bool skipping_ = false;
  int64_t carrySkipped_ = 0;  // bytes of the carried line already dropped
  LogFile* inPlace_ = nullptr;
  std::function<bool()> stopped_;
  // Chunks handed over and merged; those up to skipThrough_ are not merged,
  // since the file changed under one of them.
  int64_t submitted_ = 0;
  int64_t merged_ = 0;
  int64_t skipThrough_ = 0;
  int64_t bytes_ = 0;
  int64_t offset_ = 0;  // where the next chunk starts in the log
  bool atEnd_ = false;
  bool done_ = false;
};

class ParallelAnalyzer {
 public:
  using ReadFunction = fragtally::ReadFunction;

  // Analyses into tables, which are emptied first, as for LogAnalyzer.
  explicit ParallelAnalyzer(GameTables& tables, AnalyzerOptions options = {}, ParallelOptions parallel = {});

  // A whole log in memory.
  void Analyze(std::string_view text);
  // A whole log read piece by piece; a log of one chunk or less is analysed
  // on the calling thread.
  void Analyze(const ReadFunction& read);
  // The same, but the log stays open: its unfinished last line waits, and
  // its last game may go on. Returns the sequential pass that goes on from
  // where the log ends now, for a log that is followed as it grows; it
  // calls onGameEnded as this one did.
  std::unique_ptr<LogAnalyzer> AnalyzeAndContinue(const ReadFunction& read);

  // Called with each game's number when it ends, in order, as for
  // LogAnalyzer; on the calling thread, when the chunk the game ends in is
  // merged (lines after its closing line in that chunk may be merged too).
  std::function<void(int64_t game)> onGameEnded;

  // Threads that Analyze uses.
  unsigned Threads() const { return threads_; }

 private:
  // Analyze, or with next, AnalyzeAndContinue.
  void Run(const ReadFunction& read, std::unique_ptr<LogAnalyzer>* next);

  GameTables& tables_;
  const AnalyzerOptions options_;
  const unsigned threads_;
  const size_t chunkBytes_;
  const bool gameBytes_;
};

// Fills the tables from a whole log text on every core; the same tables as
// AnalyzeLog gives.
void AnalyzeLogParallel(GameTables& tables, std::string_view text, AnalyzerOptions options = {},
                        ParallelOptions parallel = {});

}  // namespace fragtally
