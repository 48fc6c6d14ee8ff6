#pragma once

// The three outputs of fragtally-report. Each walks games 1..GameCount of
// analysed tables, takes every number and text from ComputeGameResults, and
// decodes log bytes only here, on the way out.

#include <nlohmann/json.hpp>

#include <ostream>
#include <string_view>

#include "Decoder.h"
#include "GameResults.h"
#include "GameTables.h"

namespace fragtally::report {

struct ReportContext {
  const GameTables& tables;
  std::string_view logFileName;  // file-name part of the path as given
  const Decoder& decode;
  char decimalSeparator = '.';
};

// A readable report: header, player table and kill matrix of every game.
void WriteText(std::ostream& out, const ReportContext& ctx);
// One aligned line per game: number, start, end, game type, map, players.
void WriteList(std::ostream& out, const ReportContext& ctx);
// One JSON object for the whole log, written game by game so that a huge
// log never has all its games in memory at once.
void WriteJson(std::ostream& out, const ReportContext& ctx);

// Followed logs: each game is written when it ends, on its own.
// "LOG FILE:" line of the text report.
void WriteTextHead(std::ostream& out, const ReportContext& ctx);
// Game g's block of the text report, with the blank line before it.
void WriteTextGame(std::ostream& out, const ReportContext& ctx, int64_t g);
// Game g's line of the list, in columns wide enough for most logs, since
// the games to come are not known.
void WriteListLine(std::ostream& out, const ReportContext& ctx, int64_t g);
// Game g's JSON object on one line (JSON Lines).
void WriteJsonLine(std::ostream& out, const ReportContext& ctx, int64_t g);

// The JSON text of one game, on one line: the object of the full report.
std::string GameJson(const GameResults& game, const Decoder& decode);
// The same object as a value, but with "frag_weapons" null: a game's cells
// are many, and GameJson writes them without building values.
nlohmann::ordered_json GameToJson(const GameResults& game, const Decoder& decode);

}  // namespace fragtally::report
