#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "TextHelpers.h"
#include "TextLayout.h"
#include "Writers.h"

namespace fragtally::report {

namespace {

enum Column { kNumber, kStart, kEnd, kType, kMap, kPlayers, kColumns };
// Numbers and times line up on the right, words on the left.
constexpr std::array<Align, kColumns> kAlign = {Align::kRight, Align::kRight, Align::kRight,
                                                Align::kLeft,  Align::kLeft,  Align::kRight};

// An empty field would leave a hole that shifts the columns for anyone
// reading the list with a tool that splits on blanks.
std::string Field(std::string text) { return text.empty() ? "-" : Printable(text); }

using Line = std::array<std::string, kColumns>;

Line LineOf(const ReportContext& ctx, int64_t g) {
  const Game& game = ctx.tables.game(g);
  return {std::to_string(g),
          Field(ctx.decode(TimeStampText(game.StartTime))),
          Field(ctx.decode(TimeStampText(game.EndTime))),
          Field(ctx.decode(game.GameType)),
          Field(ctx.decode(game.MapName)),
          std::to_string(game.PlayerCount())};
}

// Games first..last.
void WriteLines(std::ostream& out, const ReportContext& ctx, int64_t first, int64_t last) {
  // The columns are as wide as their widest entry, so every line is built
  // before the first is written; only these short texts are kept.
  PaddedTable<kColumns> table(kAlign);
  table.Reserve(static_cast<size_t>(std::max<int64_t>(last - first + 1, 0)));
  // The list shows only what the log says of each game, so it reads the
  // tables and leaves the players' results uncomputed.
  for (int64_t g = first; g <= last; ++g) table.Add(LineOf(ctx, g));
  table.WriteTo(out);
}

}  // namespace

void WriteList(std::ostream& out, const ReportContext& ctx) { WriteLines(out, ctx, 1, ctx.tables.GameCount); }

void WriteList(std::ostream& out, const ReportContext& ctx, int64_t only) { WriteLines(out, ctx, only, only); }

void WriteListLine(std::ostream& out, const ReportContext& ctx, int64_t g) {
  // Wide enough for four-digit game numbers, hours of play and the usual
  // map names; longer entries only push their own line out.
  static constexpr std::array<size_t, kColumns> kWidths = {4, 6, 6, 4, 12, 3};
  PaddedTable<kColumns> line(kAlign, kWidths);
  line.Add(LineOf(ctx, g));
  line.WriteTo(out);
}

}  // namespace fragtally::report
