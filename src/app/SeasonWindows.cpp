#include "SeasonWindows.h"

#include <QCompleter>
#include <QInputDialog>
#include <QLineEdit>
#include <QToolTip>
#include <QWidget>

#include <optional>
#include <string>

#include "LogSession.h"
#include "SeasonTotals.h"
#include "Session.h"
#include "frmMain.h"

namespace {

// Where a note shows: over the bottom band, by the game number.
constexpr int kNoteX = 427;
constexpr int kNoteY = 630;

// Log bytes as text, as the main window decodes them.
GamesModel::Decode TextOf(NameEncoding encoding) {
  return [encoding](std::string_view bytes) { return FromLogBytes(bytes, encoding); };
}

}  // namespace

SeasonWindows::SeasonWindows(const Session& session, Settings& settings, QWidget* window, NameEncoding encoding,
                             QObject* parent)
    : QObject(parent),
      session_(session),
      settings_(settings),
      window_(window),
      encoding_(encoding),
      decode_(TextOf(encoding)) {}

SeasonWindows::~SeasonWindows() {
  delete games_.data();
  delete players_.data();
}

GamesWindow* SeasonWindows::Games() {
  if (!games_) {
    games_ = new GamesWindow(session_, decode_, settings_);
    connect(games_, &GamesWindow::gameChosen, this, &SeasonWindows::gameChosen);
    if (shown_ != 0) games_->SelectGame(shown_);
  }
  return games_;
}

void SeasonWindows::ShowGames() {
  GamesWindow* games = Games();
  games->show();
  games->raise();
  games->activateWindow();
}

void SeasonWindows::ShowPlayers() {
  if (!players_) {
    players_ = new PlayersWindow(settings_);
    connect(players_, &PlayersWindow::playerChosen, this, [this](const QString& name) {
      ShowGames();
      games_->SetFilterText(name);
    });
    CountPlayers();
  }
  players_->show();
  players_->raise();
  players_->activateWindow();
}

void SeasonWindows::Close() {
  if (games_) games_->close();
  if (players_) players_->close();
}

void SeasonWindows::CountPlayers() {
  fragtally::LogSession* log = session_.log();
  if (!players_ || !log) return;
  const char separator = DecimalSeparator();
  // The core's decoder of the encoding: players add up by their decoded
  // names, as in the report.
  if (!complete_) {
    complete_.emplace(encoding_.decoder());
    completeUpTo_ = 0;
  }
  // Every game but the last is complete and added once; the last, which a
  // followed log may still be writing, is added to a copy each time, so a
  // growing log costs a game, not the season. A game whose kills wait is
  // tallied first, as the totals need them.
  const auto add = [log](fragtally::SeasonTotals& totals, int64_t g) {
    log->Tally(g);
    const fragtally::GameLocation at = log->Locate(g);
    totals.Add(*at.tables, at.game, g);
  };
  const int64_t last = log->GameCount();
  while (completeUpTo_ < last - 1) add(*complete_, ++completeUpTo_);
  fragtally::SeasonTotals totals = *complete_;
  if (last >= 1) add(totals, last);
  players_->SetPlayers(totals.Sorted(), separator);
}

void SeasonWindows::Find() {
  if (!window_) return;
  QInputDialog dialog(window_);
  dialog.setWindowTitle(QStringLiteral("Find a player"));
  dialog.setLabelText(QStringLiteral("Player's name:"));
  dialog.setTextValue(name_);
  if (auto* box = dialog.findChild<QLineEdit*>()) {
    auto* completer = new QCompleter(PlayerFinder::Names(session_, decode_), &dialog);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    box->setCompleter(completer);
    box->setAccessibleName(QStringLiteral("Player's name"));
  }
  // The window may go while the question is open (a restart).
  const QPointer<SeasonWindows> self(this);
  if (dialog.exec() != QDialog::Accepted || !self || !window_) return;
  if (PlayerFinder::Key(dialog.textValue()).isEmpty()) return;
  name_ = dialog.textValue().trimmed();
  FindAgain(1);
}

void SeasonWindows::FindAgain(int direction) {
  if (name_.isEmpty()) return;
  const FoundPlayer found = PlayerFinder::Find(session_, decode_, name_, session_.CurrentGame(), direction);
  if (found.game == 0) {
    Note(QStringLiteral("Not found: %1").arg(name_));
    return;
  }
  if (found.wrapped) {
    Note(direction > 0 ? QStringLiteral("Passed the last game; went on from the first")
                       : QStringLiteral("Passed the first game; went on from the last"));
  } else {
    lastNote_.clear();
  }
  emit playerFound(found.game, found.slot);
}

void SeasonWindows::Note(const QString& text) {
  lastNote_ = text;
  if (!window_) return;
  // A short note by the game number, gone after a few seconds: the design
  // has no status line, and a dialog would need a key to go away.
  QToolTip::showText(window_->mapToGlobal(QPoint(kNoteX, kNoteY)), text, window_, {}, 4000);
}

void SeasonWindows::GameShown(int64_t g) {
  shown_ = g;
  if (games_) games_->SelectGame(g);
}

void SeasonWindows::Grown() {
  if (games_) games_->Update();
  CountPlayers();
}

void SeasonWindows::SetEncoding(NameEncoding encoding) {
  complete_.reset();  // it decodes with the old encoding's decoder
  encoding_ = encoding;
  decode_ = TextOf(encoding);
  if (games_) games_->SetDecode(decode_);
  CountPlayers();
}
