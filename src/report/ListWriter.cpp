#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "TextHelpers.h"
#include "TextLayout.h"
#include "Writers.h"

namespace fragtally::report {

namespace {

enum Column { kNumber, kStart, kEnd, kType, kMap, kPlayers, kLog, kColumns };
// Numbers and times line up on the right, words on the left.
constexpr std::array<Align, kColumns> kAlign = {Align::kRight, Align::kRight, Align::kRight, Align::kLeft,
                                                Align::kLeft,  Align::kRight, Align::kLeft};

// An empty field would leave a hole that shifts the columns for anyone
// reading the list with a tool that splits on blanks.
std::string Field(std::string text) { return text.empty() ? "-" : Printable(text); }

using Line = std::array<std::string, kColumns>;

Line LineOf(const ReportContext& ctx, int64_t g) {
  const ReportContext::Where at = ctx.Locate(g);
  const Game& game = ctx.logs[at.log].tables->game(at.game);
  return {std::to_string(g),
          Field(ctx.decode(TimeStampText(game.StartTime))),
          Field(ctx.decode(TimeStampText(game.EndTime))),
          Field(ctx.decode(game.GameType)),
          Field(ctx.decode(game.MapName)),
          std::to_string(game.PlayerCount()),
          Field(std::string(ctx.logs[at.log].fileName))};
}

// The first N columns of a line: a season's list names each game's log at
// the end; one log's list leaves that column out.
template <size_t N>
std::array<std::string, N> FirstColumns(Line line) {
  std::array<std::string, N> columns;
  for (size_t c = 0; c < N; ++c) columns[c] = std::move(line[c]);
  return columns;
}

template <size_t N>
std::array<Align, N> FirstAligns() {
  std::array<Align, N> aligns;
  for (size_t c = 0; c < N; ++c) aligns[c] = kAlign[c];
  return aligns;
}

// Games first..last.
template <size_t N>
void WriteLines(std::ostream& out, const ReportContext& ctx, int64_t first, int64_t last) {
  // The columns are as wide as their widest entry, so every line is built
  // before the first is written; only these short texts are kept.
  PaddedTable<N> table(FirstAligns<N>());
  table.Reserve(static_cast<size_t>(std::max<int64_t>(last - first + 1, 0)));
  // The list shows only what the log says of each game, so it reads the
  // tables and leaves the players' results uncomputed.
  for (int64_t g = first; g <= last; ++g) table.Add(FirstColumns<N>(LineOf(ctx, g)));
  table.WriteTo(out);
}

void WriteLines(std::ostream& out, const ReportContext& ctx, int64_t first, int64_t last) {
  if (ctx.logs.size() > 1) {
    WriteLines<kColumns>(out, ctx, first, last);
  } else {
    WriteLines<kColumns - 1>(out, ctx, first, last);
  }
}

}  // namespace

void WriteList(std::ostream& out, const ReportContext& ctx) { WriteLines(out, ctx, 1, ctx.GameCount()); }

void WriteList(std::ostream& out, const ReportContext& ctx, int64_t only) { WriteLines(out, ctx, only, only); }

void WriteListLine(std::ostream& out, const ReportContext& ctx, int64_t g) {
  // Wide enough for four-digit game numbers, hours of play and the usual
  // map names; longer entries only push their own line out.
  static constexpr std::array<size_t, kColumns> kWidths = {4, 6, 6, 4, 12, 3, 0};
  if (ctx.logs.size() > 1) {
    PaddedTable<kColumns> line(kAlign, kWidths);
    line.Add(LineOf(ctx, g));
    line.WriteTo(out);
    return;
  }
  std::array<size_t, kColumns - 1> widths;
  for (size_t c = 0; c < widths.size(); ++c) widths[c] = kWidths[c];
  PaddedTable<kColumns - 1> line(FirstAligns<kColumns - 1>(), widths);
  line.Add(FirstColumns<kColumns - 1>(LineOf(ctx, g)));
  line.WriteTo(out);
}

}  // namespace fragtally::report
