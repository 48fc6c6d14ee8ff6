#include "Report.h"

#include <poll.h>

#include <fragtally/version.h>

#include <chrono>
#include <optional>

#include "Decoder.h"
#include "GameTables.h"
#include "HtmlSite.h"
#include "LogSession.h"
#include "MapPictures.h"
#include "ReportOptions.h"
#include "Writers.h"

namespace fragtally::report {

namespace {

int UsageError(std::ostream& err, const std::string& why) {
  err << "fragtally-report: " << why << '\n' << UsageLine();
  return kExitUsage;
}

// The exit status for how reading ended, with one line on stderr for each
// log that failed; the logs after it were read all the same.
int ReportProblem(const LogSession& session, std::ostream& err) {
  for (const ReadProblem& problem : session.Problems())
    err << "fragtally-report: '" << problem.path << "': " << problem.text << "; the results cover what was read\n";
  return session.Problems().empty() ? kExitOk : kExitPartial;
}

// The outputs' view of the session's logs.
ReportContext ContextOf(const LogSession& session, const Decoder& decode, char decimalSeparator) {
  ReportContext ctx{{}, decode, decimalSeparator};
  for (size_t l = 0; l < session.LogCount(); ++l) ctx.logs.push_back({&session.Tables(l), session.LogFileName(l)});
  return ctx;
}

// A step of a session at most this long, so a stop is seen soon.
constexpr std::chrono::milliseconds kStep{100};

// Reads the whole log; a stop ends it at what was read.
void ReadWhole(LogSession& session, const std::function<bool()>& stopRequested,
               const std::function<bool()>& keepReading = {}) {
  while (session.Advance(LogSession::Clock::now() + kStep) == LogSession::Step::Working) {
    if (stopRequested && stopRequested()) session.Stop();
    if (keepReading && !keepReading()) return;
  }
}

// Kill and join lines the rules leave out: said once per log, as the
// window says it on its count of players.
void NoteOutOfRangeIds(const LogSession& session, std::ostream& err) {
  for (size_t l = 0; l < session.LogCount(); ++l) {
    const int64_t lines = session.Tables(l).OutOfRangeIdLines;
    if (lines == 0) continue;
    err << "fragtally-report: '" << session.LogPath(l) << "': " << lines
        << " kill or join lines named ids outside 0\u2013255 and were not counted\n";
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
      WriteCsvGame(out, ctx.Results(g), ctx.LogFileName(g), ctx.decode);
      break;
    case OutputMode::Html:
      break;  // refused with --follow
  }
}

// Waits up to half a second, or less when a signal arrives.
void Nap() { ::poll(nullptr, 0, 500); }

// The log as it stands, then every game as it ends, until asked to stop or
// until a pipe closes. Only whole games are written, each flushed at once.
int Follow(LogSession& session, const ReportContext& ctx, OutputMode mode, std::ostream& out, std::ostream& err,
           const std::function<bool()>& stopRequested) {
  auto stop = [&] { return stopRequested && stopRequested(); };
  int64_t written = 0;
  size_t headOf = 0;  // the log whose "LOG FILE:" line the text shows
  const auto writeGame = [&](int64_t g) {
    if (mode == OutputMode::Text && ctx.Locate(g).log != headOf) {
      headOf = ctx.Locate(g).log;
      WriteTextHead(out, ctx.logs[headOf].fileName);
    }
    WriteGame(out, ctx, mode, g);
  };
  session.onGameEnded = [&](int64_t g) {
    writeGame(g);
    written = g;
    out.flush();
    // Written games are never written again: memory stays flat for as
    // long as the log is followed.
    session.ReleaseGamesUpTo(written);
  };
  if (mode == OutputMode::Text) {
    WriteTextHead(out, ctx.logs.front().fileName);
    out.flush();
  } else if (mode == OutputMode::Csv) {
    WriteCsvHeader(out);
    out.flush();
  }
  while (!stop()) {
    const LogSession::Step step = session.Advance(LogSession::Clock::now() + kStep);
    if (step == LogSession::Step::Waiting) Nap();
    if (step != LogSession::Step::Finished) continue;
    if (session.Problem()) {
      out.flush();
      NoteOutOfRangeIds(session, err);
      return ReportProblem(session, err);
    }
    // A pipe that closed: the stream is over, and so is its last game.
    for (int64_t g = written + 1; g <= session.GameCount(); ++g) writeGame(g);
    out.flush();
    NoteOutOfRangeIds(session, err);
    return kExitOk;
  }
  NoteOutOfRangeIds(session, err);
  return kExitOk;
}

// The site of the logs as they stand, then brought up to date as each game
// ends: the game's page, the one before it (its next link), the index, the
// rankings and the pages of its players.
int FollowSite(LogSession& session, GameSink& site, std::ostream& err, const std::function<bool()>& stopRequested) {
  bool caughtUp = false;  // the logs as they stood are in the site
  int64_t handed = 0;
  const auto hand = [&](int64_t g) {
    site.Game(session.Results(g), session.Locate(g).logFileName);
    handed = g;
    session.ReleaseGamesUpTo(g);
  };
  session.onGameEnded = [&](int64_t g) {
    hand(g);
    if (caughtUp) site.Update();
  };
  int status = kExitOk;
  while (site.Failure().empty() && !(stopRequested && stopRequested())) {
    const LogSession::Step step = session.Advance(LogSession::Clock::now() + kStep);
    if (step == LogSession::Step::Waiting) {
      if (!caughtUp) site.Update();
      caughtUp = true;
      Nap();
    }
    if (step != LogSession::Step::Finished) continue;
    // A pipe that closed: the stream is over, and so is its last game.
    for (int64_t g = handed + 1; g <= session.GameCount(); ++g) hand(g);
    status = ReportProblem(session, err);
    site.End(session.GameCount());
    caughtUp = true;
    break;
  }
  if (!caughtUp && site.Failure().empty()) site.Update();
  NoteOutOfRangeIds(session, err);
  if (!site.Failure().empty()) {
    err << "fragtally-report: " << site.Failure() << '\n';
    return kExitUnreadable;
  }
  return status;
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
int Stream(LogSession& session, const ReportOptions& options, GameSink& sink, std::ostream& err,
           const std::function<bool()>& stopRequested) {
  session.onGameComplete = [&](int64_t g) {
    if (!sink.Failure().empty() || (options.game && *options.game != g)) return;
    session.Tally(g);
    const GameLocation at = session.Locate(g);
    if (!sink.AddGame(*at.tables, at.game, g)) sink.Game(session.Results(g), at.logFileName);
  };
  ReadWhole(session, stopRequested, [&] { return sink.Failure().empty(); });
  if (sink.Failure().empty()) {
    NoteOutOfRangeIds(session, err);
    const int status = ReportProblem(session, err);
    const int64_t games = session.GameCount();
    if (options.game && *options.game > games) return NoSuchGame(err, *options.game, games);
    sink.End(games);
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

  // A list shows only what the log says of each game: no kill tallies, so
  // a big log's tables stay small. A followed log is read by one pass, so
  // each game is written at its closing line, before any line after it.
  const bool streamed = options.players || options.mode == OutputMode::Csv || options.mode == OutputMode::Html;
  // The whole list keeps a line of short texts per game, not the games.
  const bool listed = options.mode == OutputMode::List && !options.game && !options.follow;
  // The players table adds up each player's numbers alone: no game's
  // matrix is ever shown, so kills are not counted by victim.
  SessionOptions::Tallies tallies = SessionOptions::Tallies::InPass;
  if (options.mode == OutputMode::List) tallies = SessionOptions::Tallies::Never;
  if (options.players) tallies = SessionOptions::Tallies::PerPlayer;
  LogSession session(SessionOptions{.tallies = tallies,
                                    .follow = options.follow,
                                    .parallel = !options.follow,
                                    .releaseCompleteGames = (streamed || listed) && !options.follow,
                                    .readOnAfterProblem = true,
                                    .mapFiles = true,
                                    .parallelOptions = {}});
  if (Expected<void> opened = session.Open(options.logPaths); !opened) {
    // Stopped while a FIFO waited for its writer: nothing to report.
    if (options.follow && stopRequested && stopRequested()) return kExitOk;
    err << "fragtally-report: " << opened.error() << '\n';
    return kExitUnreadable;
  }

  const ReportContext ctx = ContextOf(session, *decoder, decimalSeparator);
  if (options.follow && options.mode != OutputMode::Html)
    return Follow(session, ctx, options.mode, out, err, stopRequested);

  if (streamed) {
    std::unique_ptr<GameSink> sink;
    if (options.players) {
      sink = MakePlayersSink(out, *decoder, options.mode == OutputMode::Json, decimalSeparator);
    } else if (options.mode == OutputMode::Csv) {
      sink = MakeCsvSink(out, *decoder);
    } else {
      SiteSettings site;
      site.dir = options.htmlDir;
      site.logFileName = std::string(session.LogFileName(0));
      site.title = options.title;
      site.logCount = session.LogCount();
      site.minPlaySeconds = options.minPlayMinutes * 60;
      site.live = options.follow;
      site.levelshotFolders = LevelshotFolders(PlacesOfThisProgram());
      site.decimalSeparator = decimalSeparator;
      sink = MakeHtmlSite(site, *decoder, error);
      if (!sink) {
        err << "fragtally-report: " << error << '\n';
        return kExitUnreadable;
      }
    }
    if (options.follow) return FollowSite(session, *sink, err, stopRequested);
    return Stream(session, options, *sink, err, stopRequested);
  }

  // The whole log is there, so every core analyses a part of it while this
  // thread reads (or inflates) the next.
  ListLines lines;
  if (listed) session.onGameComplete = [&](int64_t g) { lines.Add(ctx, g); };
  ReadWhole(session, stopRequested);
  NoteOutOfRangeIds(session, err);
  const int status = ReportProblem(session, err);
  if (options.game && *options.game > ctx.GameCount()) return NoSuchGame(err, *options.game, ctx.GameCount());
  switch (options.mode) {
    case OutputMode::Text:
      options.game ? WriteText(out, ctx, *options.game) : WriteText(out, ctx);
      break;
    case OutputMode::List:
      if (options.game) {
        WriteList(out, ctx, *options.game);
      } else if (!lines.WriteTo(out)) {
        err << "fragtally-report: cannot read back the list's temporary file\n";
        return kExitUnreadable;
      }
      break;
    default:
      options.game ? WriteJson(out, ctx, *options.game) : WriteJson(out, ctx);
      break;
  }
  return status;
}

}  // namespace fragtally::report
