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
constexpr std::array<bool, kColumns> kRightAligned = {true, true, true, false, false, true};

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

void AppendLine(std::string& text, const Line& line, const std::array<size_t, kColumns>& widths) {
  for (size_t c = 0; c < kColumns; ++c) {
    if (c > 0) text += "  ";
    if (kRightAligned[c]) {
      PadLeft(text, line[c], widths[c]);
    } else {
      PadRight(text, line[c], widths[c]);
    }
  }
  text += '\n';
}

// Games first..last.
void WriteLines(std::ostream& out, const ReportContext& ctx, int64_t first, int64_t last) {
  // The columns are as wide as their widest entry, so every line is built
  // before the first is written; only these short texts are kept.
  std::vector<Line> lines;
  lines.reserve(static_cast<size_t>(std::max<int64_t>(last - first + 1, 0)));
  std::array<size_t, kColumns> widths{};
  // The list shows only what the log says of each game, so it reads the
  // tables and leaves the players' results uncomputed.
  for (int64_t g = first; g <= last; ++g) {
    Line line = LineOf(ctx, g);
    for (size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], DisplayWidth(line[c]));
    lines.push_back(std::move(line));
  }

  std::string text;
  for (const auto& line : lines) {
    text.clear();
    AppendLine(text, line, widths);
    out << text;
  }
}

}  // namespace

void WriteList(std::ostream& out, const ReportContext& ctx) { WriteLines(out, ctx, 1, ctx.tables.GameCount); }

void WriteList(std::ostream& out, const ReportContext& ctx, int64_t only) { WriteLines(out, ctx, only, only); }

void WriteListLine(std::ostream& out, const ReportContext& ctx, int64_t g) {
  // Wide enough for four-digit game numbers, hours of play and the usual
  // map names; longer entries only push their own line out.
  static constexpr std::array<size_t, kColumns> kWidths = {4, 6, 6, 4, 12, 3};
  std::string text;
  AppendLine(text, LineOf(ctx, g), kWidths);
  out << text;
}

}  // namespace fragtally::report
