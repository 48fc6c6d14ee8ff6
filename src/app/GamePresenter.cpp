#include "GamePresenter.h"

#include "GameClipboard.h"
#include "Session.h"

const fragtally::GameResults& GamePresenter::Results(const Session& session) {
  const int64_t g = session.CurrentGame();
  // A game tallied since its results were computed has other counts.
  const bool tallied = session.tables().game(g).KillsTallied;
  if (game_ != g || tallied_ != tallied) {
    tallied_ = tallied;
    results_ = fragtally::ComputeGameResults(session.tables(), g);
    game_ = g;
  }
  return results_;
}

ShownGame GamePresenter::Shown(Session& session, const NameEncoding& encoding) {
  ShownGame shown;
  shown.tables = &session.tables();
  shown.CurrentGame = session.CurrentGame();
  shown.logFileName = session.logFileName();
  shown.levelshotFolders = session.levelshotFolders();
  shown.encoding = encoding;
  shown.results = &Results(session);
  return shown;
}

QMimeData* GamePresenter::MimeData(Session& session, const NameEncoding& encoding) {
  const fragtally::GameResults& results = Results(session);
  auto* mime = new QMimeData;
  mime->setText(GameText(results, encoding, DecimalSeparator()));
  mime->setHtml(GameHtml(results, encoding, session.logFileName(), DecimalSeparator()));
  return mime;
}
