#include "GamePresenter.h"

#include "GameClipboard.h"
#include "Session.h"

const fragtally::GameResults& GamePresenter::Results(const Session& session) {
  const int64_t g = session.CurrentGame();
  const fragtally::GameLocation at = session.Locate(g);
  // A game tallied since its results were computed has other counts.
  const bool tallied = at.tables->game(at.game).KillsTallied;
  if (game_ != g || tallied_ != tallied) {
    tallied_ = tallied;
    // As the core's session gives a game of a season: its number counts
    // the whole season's games, number_in_log those of its own log.
    results_ = fragtally::ComputeGameResults(*at.tables, at.game);
    results_.number = g;
    game_ = g;
  }
  return results_;
}

ShownGame GamePresenter::Shown(Session& session, const NameEncoding& encoding) {
  ShownGame shown;
  const fragtally::GameLocation at = session.Locate(session.CurrentGame());
  shown.tables = at.tables;
  shown.CurrentGame = at.game;
  shown.logFileName = session.logFileName();
  shown.levelshotFolders = session.levelshotFolders();
  shown.encoding = encoding;
  shown.results = &Results(session);
  shown.inProgress = session.InProgress(session.CurrentGame());
  return shown;
}

QMimeData* GamePresenter::MimeData(Session& session, const NameEncoding& encoding) {
  const fragtally::GameResults& results = Results(session);
  auto* mime = new QMimeData;
  mime->setText(GameText(results, encoding, session.logFileName(), DecimalSeparator()));
  mime->setHtml(GameHtml(results, encoding, session.logFileName(), DecimalSeparator()));
  return mime;
}
