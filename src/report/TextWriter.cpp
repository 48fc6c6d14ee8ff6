/*
 * Writes the readable text report: a "LOG FILE:" line over each log, then each game's block from
 * AppendGameText with a blank line before it. The same two pieces serve a followed log, written
 * game by game.
 */
#include <string>
#include <string_view>

#include "TextBlock.h"
#include "TextLayout.h"
#include "Writers.h"

namespace fragtally::report {

void WriteTextHead(std::ostream& out, std::string_view logFileName) { out << LogFileLine(logFileName); }

void WriteTextGame(std::ostream& out, const ReportContext& ctx, int64_t g) {
  const GameResults game = ctx.Results(g);
  const DecodeFunction decode = [&ctx](std::string_view bytes) { return ctx.decode(bytes); };
  std::string text(1, '\n');
  AppendGameText(text, game, decode, ctx.decimalSeparator);
  out << text;
}

void WriteText(std::ostream& out, const ReportContext& ctx, int64_t only) {
  WriteTextHead(out, ctx.LogFileName(only));
  WriteTextGame(out, ctx, only);
}

// Each log's games under its own "LOG FILE:" line.
void WriteText(std::ostream& out, const ReportContext& ctx) {
  // g numbers the games on across the logs, so ++g is the season number that Results expects.
  int64_t g = 0;
  for (const ReportLog& log : ctx.logs) {
    WriteTextHead(out, log.fileName);
    if (log.tables->GameCount <= 0) out << "No games in log.\n";
    for (int64_t i = 1; i <= log.tables->GameCount; ++i) WriteTextGame(out, ctx, ++g);
  }
}

}  // namespace fragtally::report
