#pragma once

// The outputs of fragtally-report. Each takes every number and text from
// ComputeGameResults, and decodes log bytes only here, on the way out.

#include <nlohmann/json.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Decoder.h"
#include "GameResults.h"
#include "GameTables.h"
#include "GameView.h"
#include "TotalsView.h"

namespace fragtally::report {

// One log of the season, as the outputs see it.
struct ReportLog {
  const GameTables* tables = nullptr;
  std::string_view fileName;  // file-name part of the path as given
};

// The logs of a season, read one after the other: their games are numbered
// on across them, 1..GameCount().
struct ReportContext {
  std::vector<ReportLog> logs;
  const Decoder& decode;
  char decimalSeparator = '.';

  int64_t GameCount() const;
  // Which log game g (1..GameCount()) is in, and its number there.
  struct Where {
    size_t log = 0;
    int64_t game = 0;
  };
  Where Locate(int64_t g) const;
  const GameTables& TablesOf(int64_t g) const { return *logs[Locate(g).log].tables; }
  std::string_view LogFileName(int64_t g) const { return logs[Locate(g).log].fileName; }
  // Game g's results, numbered in the season.
  GameResults Results(int64_t g) const;
};

// Each of these writes every game, or with `only` that game alone (one that
// exists).
// A readable report: header, player table and kill matrix of every game.
void WriteText(std::ostream& out, const ReportContext& ctx);
void WriteText(std::ostream& out, const ReportContext& ctx, int64_t only);
// One aligned line per game: number, start, end, game type, map, players.
void WriteList(std::ostream& out, const ReportContext& ctx);
void WriteList(std::ostream& out, const ReportContext& ctx, int64_t only);
// The list's lines taken game by game, as games complete, and written at
// the end; a game need not stay in memory once its line is added.
class ListLines {
 public:
  ListLines();
  ~ListLines();
  ListLines(const ListLines&) = delete;
  ListLines& operator=(const ListLines&) = delete;
  void Add(const ReportContext& ctx, int64_t g);
  // False when the lines kept in a temporary file could not be read back.
  bool WriteTo(std::ostream& out) const;

 private:
  struct Table;
  std::unique_ptr<Table> table_;
};
// One JSON object for the whole log, written game by game so that a huge
// log never has all its games in memory at once. game_count is the log's
// count also when one game is written.
void WriteJson(std::ostream& out, const ReportContext& ctx);
void WriteJson(std::ostream& out, const ReportContext& ctx, int64_t only);

// Followed logs: each game is written when it ends, on its own.
// "LOG FILE:" line of the text report, above the games of that log.
void WriteTextHead(std::ostream& out, std::string_view logFileName);
// Game g's block of the text report, with the blank line before it.
void WriteTextGame(std::ostream& out, const ReportContext& ctx, int64_t g);
// Game g's line of the list, in columns wide enough for most logs, since
// the games to come are not known.
void WriteListLine(std::ostream& out, const ReportContext& ctx, int64_t g);
// Game g's JSON object on one line (JSON Lines).
void WriteJsonLine(std::ostream& out, const ReportContext& ctx, int64_t g);

// The JSON object of one game, with the file name of its log; its "view"
// holds the window's texts, with decimals written with decimalSeparator.
nlohmann::ordered_json GameToJson(const GameResults& game, std::string_view logFileName, const Decoder& decode,
                                  char decimalSeparator);
// The same object as text, as GameToJson(...).dump() writes it, appended to
// out; the outputs write games this way, which is many times faster.
void AppendGameJson(std::string& out, const GameResults& game, std::string_view logFileName, const Decoder& decode,
                    char decimalSeparator);

// Outputs that take the games one at a time, each once it can no longer
// change, and keep only what they need of it. The report lets go of a
// game's tables once its sink has it, so a log of any size fits in memory.
class GameSink {
 public:
  virtual ~GameSink() = default;
  // logFileName: the file-name part of the game's own log.
  virtual void Game(const GameResults& game, std::string_view logFileName) = 0;
  // A sink that only adds games up may take a game as its tallied tables
  // (game g of tables, number in the session) and return true; the game
  // then does not come to Game().
  virtual bool AddGame(const GameTables& /*tables*/, int64_t /*g*/, int64_t /*number*/) { return false; }
  // The log is read: it has gameCount games (more than were handed over
  // when only one game is asked for).
  virtual void End(int64_t gameCount) = 0;
  // One line saying what could not be written; empty when all went well.
  // Games handed over after a failure are ignored.
  virtual std::string Failure() const { return {}; }
  // A followed output: brings what it wrote up to date with the games
  // handed over so far, the log going on.
  virtual void Update() {}
};

// CSV: a header line, then one row per player per game, in UTF-8 with CR LF
// line ends (RFC 4180). The header comes with the first game, so nothing at
// all is written when the game asked for is missing.
std::unique_ptr<GameSink> MakeCsvSink(std::ostream& out, const Decoder& decode);
void WriteCsvHeader(std::ostream& out);
void WriteCsvGame(std::ostream& out, const GameResults& game, std::string_view logFileName, const Decoder& decode);

// Season totals, written at the end: an aligned table, or JSON.
std::unique_ptr<GameSink> MakePlayersSink(std::ostream& out, const Decoder& decode, bool json, char separator);
void WritePlayersText(std::ostream& out, const std::vector<PlayerTotals>& players, char separator);
void WritePlayersJson(std::ostream& out, const std::vector<PlayerTotals>& players);

}  // namespace fragtally::report
