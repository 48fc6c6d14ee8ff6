#include "Report.h"

#include <poll.h>

#include <fragtally/version.h>

#include "AnalyzeLog.h"
#include "Decoder.h"
#include "GameTables.h"
#include "HtmlSite.h"
#include "LogAnalyzer.h"
#include "LogFile.h"
#include "MapPictures.h"
#include "ParallelAnalyzer.h"
#include "ReportOptions.h"
#include "Writers.h"

namespace fragtally::report {

namespace {

int UsageError(std::ostream& err, const std::string& why) {
  err << "fragtally-report: " << why << '\n' << UsageLine();
  return kExitUsage;
}

// Feeds the pass everything the file has now.
void ReadAll(LogFile& file, LogAnalyzer& pass, const std::function<bool()>& stopRequested) {
  while (file.state() == LogFile::State::Reading) {
    const std::string_view piece = file.Read();
    if (!piece.empty()) pass.Feed(piece);
    if (stopRequested && stopRequested()) return;
  }
}

// The exit status for how reading ended, with its one line on stderr.
int ReportProblem(const LogFile& file, const std::string& path, std::ostream& err) {
  switch (file.state()) {
    case LogFile::State::Changed:
    case LogFile::State::Damaged:
    case LogFile::State::Failed:
      err << "fragtally-report: '" << path << "': " << file.Problem() << "; the results cover what was read\n";
      return kExitPartial;
    default:
      return kExitOk;
  }
}

void WriteGame(std::ostream& out, const ReportContext& ctx, OutputMode mode, int64_t g) {
  switch (mode) {
    case OutputMode::Text:
      WriteTextGame(out, ctx, g);
      break;
    case OutputMode::List:
      WriteListLine(out, ctx, g);
      break;
    case OutputMode::Json:
      WriteJsonLine(out, ctx, g);
      break;
    case OutputMode::Csv:
      WriteCsvGame(out, ComputeGameResults(ctx.tables, g, ctx.decimalSeparator), ctx.decode);
      break;
    case OutputMode::Html:
      break;  // refused with --follow
  }
}

// Waits up to half a second, or less when a signal arrives.
void Nap() { ::poll(nullptr, 0, 500); }

// The log as it stands, then every game as it ends, until asked to stop or
// until a pipe closes. Only whole games are written, each flushed at once.
int Follow(LogFile& file, GameTables& tables, const ReportContext& ctx, OutputMode mode, std::ostream& out,
           std::ostream& err, const std::function<bool()>& stopRequested) {
  auto stop = [&] { return stopRequested && stopRequested(); };
  LogAnalyzer pass(tables, AnalyzerOptions{.tallyKills = mode != OutputMode::List});
  int64_t written = 0;
  pass.onGameEnded = [&](int64_t g) {
    WriteGame(out, ctx, mode, g);
    written = g;
    out.flush();
  };
  file.SetFollowing(true);
  if (mode == OutputMode::Text) {
    WriteTextHead(out, ctx);
    out.flush();
  } else if (mode == OutputMode::Csv) {
    WriteCsvHeader(out);
    out.flush();
  }
  while (!stop()) {
    ReadAll(file, pass, stopRequested);
    if (file.state() != LogFile::State::End) break;  // damaged or failed
    if (!file.IsRegularFile()) {
      // A pipe that closed: the stream is over, and so is its last game.
      pass.Finish();
      for (int64_t g = written + 1; g <= tables.GameCount; ++g) WriteGame(out, ctx, mode, g);
      out.flush();
      return kExitOk;
    }
    const LogFile::PollResult polled = file.Poll();
    if (polled != LogFile::PollResult::Grown && polled != LogFile::PollResult::Restarted) Nap();
  }
  if (file.state() == LogFile::State::Damaged || file.state() == LogFile::State::Failed) {
    out.flush();
    return ReportProblem(file, file.Path(), err);
  }
  return kExitOk;
}

// A game number past the last game: known only once the log is read.
int NoSuchGame(std::ostream& err, int64_t game, int64_t count) {
  std::string why = "--game " + std::to_string(game) + ": ";
  why += count == 0   ? std::string("the log has no games")
         : count == 1 ? std::string("the log has 1 game")
                      : "the log has " + std::to_string(count) + " games";
  return UsageError(err, why);
}

// Outputs that take each game once it can no longer change: a game is
// complete when the next one has opened, or when the log is over. Once its
// sink has it, the game's tables are let go, so memory stays flat however
// long the log.
int Stream(LogFile& file, GameTables& tables, const ReportContext& ctx, const ReportOptions& options, GameSink& sink,
           std::ostream& err, const std::function<bool()>& stopRequested) {
  LogAnalyzer pass(tables, AnalyzerOptions{.tallyKills = true});
  int64_t handed = 0;
  auto handOver = [&](int64_t upTo) {
    for (; handed < upTo; ++handed) {
      const int64_t g = handed + 1;
      if (!options.game || *options.game == g) sink.Game(ComputeGameResults(tables, g, ctx.decimalSeparator));
      tables.game(g) = Game();  // the pass books only into the newest game
    }
  };
  while (file.state() == LogFile::State::Reading && sink.Failure().empty()) {
    const std::string_view piece = file.Read();
    if (piece.empty()) continue;
    pass.Feed(piece);
    handOver(tables.GameCount - 1);
    if (stopRequested && stopRequested()) break;
  }
  pass.Finish();
  if (sink.Failure().empty()) handOver(tables.GameCount);
  if (sink.Failure().empty()) {
    const int status = ReportProblem(file, options.logPath, err);
    if (options.game && *options.game > tables.GameCount) return NoSuchGame(err, *options.game, tables.GameCount);
    sink.End(tables.GameCount);
    if (sink.Failure().empty()) return status;
  }
  err << "fragtally-report: " << sink.Failure() << '\n';
  return kExitUnreadable;
}

}  // namespace

std::string_view FileNamePart(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, char decimalSeparator,
              const std::function<bool()>& stopRequested) {
  ParsedArguments parsed = ParseArguments(args);
  switch (parsed.action) {
    case Action::UsageError:
      return UsageError(err, parsed.error);
    case Action::Help:
      out << HelpText();
      return kExitOk;
    case Action::Version:
      out << "fragtally-report " << fragtally::version::kFull << '\n';
      return kExitOk;
    case Action::Run:
      break;
  }
  const ReportOptions& options = parsed.options;

  std::string error;
  std::optional<Decoder> decoder = Decoder::Create(options.encoding, error);
  if (!decoder) return UsageError(err, error);

  LogFile file;
  if (!file.Open(options.logPath, error)) {
    err << "fragtally-report: cannot read '" << options.logPath << "': " << error << '\n';
    return kExitUnreadable;
  }

  GameTables tables;
  const ReportContext ctx{tables, FileNamePart(options.logPath), *decoder, decimalSeparator};
  if (options.follow) return Follow(file, tables, ctx, options.mode, out, err, stopRequested);

  if (options.players || options.mode == OutputMode::Csv || options.mode == OutputMode::Html) {
    std::unique_ptr<GameSink> sink;
    if (options.players) {
      sink = MakePlayersSink(out, *decoder, options.mode == OutputMode::Json, decimalSeparator);
    } else if (options.mode == OutputMode::Csv) {
      sink = MakeCsvSink(out, *decoder);
    } else {
      const SiteSettings site{options.htmlDir, std::string(ctx.logFileName), options.game,
                              LevelshotFolders(PlacesOfThisProgram()), decimalSeparator};
      sink = MakeHtmlSite(site, *decoder, error);
      if (!sink) {
        err << "fragtally-report: " << error << '\n';
        return kExitUnreadable;
      }
    }
    return Stream(file, tables, ctx, options, *sink, err, stopRequested);
  }

  // A list shows only what the log says of each game: no kill tallies, so
  // a big log's tables stay small. The whole log is there, so every core
  // analyses a part of it while this thread reads (or inflates) the next.
  ParallelAnalyzer pass(tables, AnalyzerOptions{.tallyKills = options.mode != OutputMode::List});
  pass.Analyze([&](char* buffer, size_t size) -> size_t {
    while (file.state() == LogFile::State::Reading) {
      if (stopRequested && stopRequested()) break;
      const size_t n = file.ReadInto(buffer, size);
      if (n > 0) return n;
    }
    return 0;
  });

  const int status = ReportProblem(file, options.logPath, err);
  if (options.game && *options.game > tables.GameCount) return NoSuchGame(err, *options.game, tables.GameCount);
  switch (options.mode) {
    case OutputMode::Text:
      options.game ? WriteText(out, ctx, *options.game) : WriteText(out, ctx);
      break;
    case OutputMode::List:
      options.game ? WriteList(out, ctx, *options.game) : WriteList(out, ctx);
      break;
    default:
      options.game ? WriteJson(out, ctx, *options.game) : WriteJson(out, ctx);
      break;
  }
  return status;
}

}  // namespace fragtally::report
