#include <string>
#include <string_view>

#include "TextBlock.h"
#include "TextLayout.h"
#include "Writers.h"

namespace fragtally::report {

void WriteTextHead(std::ostream& out, const ReportContext& ctx) {
  out << kLogFileCaption << ' ' << Printable(ctx.logFileName) << '\n';
}

void WriteTextGame(std::ostream& out, const ReportContext& ctx, int64_t g) {
  const GameResults game = ComputeGameResults(ctx.tables, g);
  const DecodeFunction decode = [&ctx](std::string_view bytes) { return ctx.decode(bytes); };
  std::string text(1, '\n');
  AppendGameText(text, game, decode, ctx.decimalSeparator);
  out << text;
}

void WriteText(std::ostream& out, const ReportContext& ctx, int64_t only) {
  WriteTextHead(out, ctx);
  WriteTextGame(out, ctx, only);
}

void WriteText(std::ostream& out, const ReportContext& ctx) {
  WriteTextHead(out, ctx);
  if (ctx.tables.GameCount <= 0) out << "No games in log.\n";
  for (int64_t g = 1; g <= ctx.tables.GameCount; ++g) WriteTextGame(out, ctx, g);
}

}  // namespace fragtally::report
