#include "LogWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "FileNames.h"
#include "Funkce.h"
#include "Levelshots.h"
#include "LogFile.h"
#include "LogReading.h"
#include "LogSession.h"
#include "ReadProgress.h"
#include "SeasonOrder.h"
#include "Session.h"
#include "Settings.h"
#include "WindowCommands.h"
#include "WindowDialogs.h"
#include "WindowInput.h"
#include "fragtally/version.h"
#include "frmFileDialog.h"
#include "frmMain.h"

namespace {

// Rotated logs too: games.log.1, games.log.2.gz.
const QString kLogFilter =
    QStringLiteral("Server logs (*.log *.log.[0-9]* *.gz)|*.log;*.log.[0-9]*;*.gz|All files (*)|*");
const QString kDialogTitle = QStringLiteral("Open LOG file");
const QString kWaiting = QStringLiteral("Waiting for the first game…");

std::string ProgramFolder() {
  QString folder = QCoreApplication::applicationDirPath();
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return QDir::toNativeSeparators(folder).toStdString();
}

// Major "." minor and then the revision with no separator: 0.8.0.4 is "0.84".
std::string VersionText() {
  return (QString::number(fragtally::version::kMajor) + QLatin1Char('.') + QString::number(fragtally::version::kMinor) +
          QString::number(fragtally::version::kRevision))
      .toStdString();
}

}  // namespace

LogWindow::LogWindow(Settings& settings, const NameEncoding& encoding, QObject* parent)
    : QObject(parent), settings_(settings), encoding_(encoding), commands_(new WindowCommands(*this, this)) {
  connect(commands_, &WindowCommands::followChosen, this, [this](bool on) {
    settings_.setFollow(on);
    UpdateFollowing();
  });
  connect(commands_, &WindowCommands::encodingChosen, this, &LogWindow::encodingChosen);
}

LogWindow::~LogWindow() {
  if (session_) delete session_.data();  // stops a read that runs
  delete window_.data();
}

void LogWindow::Start() {
  session_ = new Session(ProgramFolder(), VersionText(), this);
  reading_ = new LogReading(*session_);
  connect(reading_, &LogReading::progressed, this, [this](double fraction) {
    if (window_) window_->ShowProgress(ReadPercent(fraction));
  });
  connect(reading_, &LogReading::firstReadDone, this, &LogWindow::FirstReadDone);
  connect(reading_, &LogReading::grown, this, &LogWindow::Grown);
  connect(reading_, &LogReading::failed, this, &LogWindow::ShowReadProblem);

  auto* w = new frmMain;
  window_ = w;
  connect(w->cmdOpenFile, &QAbstractButton::clicked, this, &LogWindow::CmdOpenFile_Click);
  connect(w->cmdHraPred, &QAbstractButton::clicked, this, &LogWindow::cmdHraPred_Click);
  connect(w->cmdHraDalsi, &QAbstractButton::clicked, this, &LogWindow::cmdHraDalsi_Click);
  connect(w->cmdRestart, &QAbstractButton::clicked, this, &LogWindow::cmdRestart_Click);
  auto* input = new WindowInput(
      w, [this] { return ShowsGames(); }, [this] { return window_ && !analysing(); });
  connect(input, &WindowInput::wheelSteps, this, [this](int games) {
    for (int i = 0; i < std::abs(games); ++i) StepGames(games > 0 ? 1 : -1);
  });
  connect(input, &WindowInput::menuRequested, this, &LogWindow::ShowMenu);
  // Escape in a name box gives the keys back to stepping.
  connect(input, &WindowInput::escaped, this, [this] {
    if (ShowsGames() && qobject_cast<QLineEdit*>(QApplication::focusWidget())) FocusSteps();
  });
  connect(input, &WindowInput::filesDropped, this, [this](const QStringList& paths) {
    // The user looks at the window the files went to, not where they came from.
    if (window_) {
      window_->raise();
      window_->activateWindow();
    }
    OpenOrAsk(SeasonOrder(paths));
  });
  connect(input, &WindowInput::closing, this, [this] {
    if (season_) season_->Close();
    // A read still running is dropped with the session and shows nothing.
    if (analysing()) emit dropRequested();
  });
  commands_->actions().AddTo(w);
  season_ = new SeasonWindows(*session_, settings_, w, encoding_, this);
  connect(season_, &SeasonWindows::gameChosen, this, &LogWindow::GoToGame);
  connect(season_, &SeasonWindows::playerFound, this, &LogWindow::ShowPlayer);
  Form_Load();
  UpdateActions();
  w->show();
}

void LogWindow::Drop() {
  if (reading_) reading_->Stop();
  if (season_) season_->deleteLater();
  if (session_) session_->deleteLater();
  if (frmMain* old = window_) {
    window_ = nullptr;
    old->hide();
    old->deleteLater();
  }
  deleteLater();
}

void LogWindow::Form_Load() {
  if (window_) window_->ShowCaption(QString::fromStdString(session_->VersionText()));
}

bool LogWindow::analysing() const { return reading_ && reading_->FirstReadRunning(); }

QWidget* LogWindow::commandWindow() const { return window_.data(); }

int64_t LogWindow::BytesRead() const { return session_ ? session_->BytesRead() : 0; }

void LogWindow::CmdOpenFile_Click() {
  // Also while a log is shown: the files chosen are then offered instead.
  if (!window_ || analysing()) return;
  // The first time in the user's home folder, then where the last log was.
  QString folder = settings_.lastFolder();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  QStringList paths;
  {
    // A dialog centres on its owner: the owner, never shown, sits over the
    // main window, so the dialog opens there and not in a screen corner.
    const std::unique_ptr<frmFileDialog> owner = std::make_unique<frmFileDialog>();
    owner->move(window_->geometry().center() - owner->rect().center());
    QString filter = kLogFilter;
    paths = ShowOpenDialog(owner.get(), filter, kDialogTitle, folder);
  }
  if (paths.isEmpty() || !window_) return;
  OpenOrAsk(SeasonOrder(paths));
}

void LogWindow::OpenLogs(const QStringList& chosen) {
  frmMain* w = window_;
  if (!w || !session_ || analysing() || chosen.isEmpty() || !w->OpenButtonShown()) return;
  QStringList paths;
  for (const QString& c : chosen) {
    // Always a file: "-" is one named so, not standard input.
    paths.append(QFileInfo(c).absoluteFilePath());
  }
  QString path, reason;
  const QStringList levelshots = LevelshotFolders(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                                  QString::fromStdString(session_->AppPath()));
  if (!session_->Open(paths, settings_.follow(), levelshots, reason, path)) {
    ShowCannotRead(w, path, reason);
    return;
  }
  if (openedLogHook_) openedLogHook_(session_->log()->FileForTesting(0));
  settings_.setLastFolder(QFileInfo(paths.last()).absolutePath());
  w->ShowAnalysing();
  w->ShowProgress(ReadPercent(0.0));
  reading_->Start();
  UpdateActions();
}

void LogWindow::FirstReadDone() {
  Session& session = *session_;
  const QString path = session.LogPaths().join(QStringLiteral(", "));
  const bool complete = !session.log()->Problem();
  UpdateActions();
  if (session.GameCount() <= 0 && complete && settings_.follow()) {
    // A log just rotated, or not written yet: the games will come.
    waiting_ = true;
    window_->ShowProgress(kWaiting);
    UpdateFollowing();
    return;
  }
  if (session.GameCount() <= 0) {
    // Back to the start window, ready for another file, the news over it.
    if (complete) {
      emit restartRequestedToTell([path](QWidget* parent) { ::ShowNoGames(parent, path); });
    } else {
      const fragtally::ReadProblem problem = *session.log()->Problem();
      emit restartRequestedToTell([path, problem](QWidget* parent) {
        ::ShowReadProblem(parent, path, problem.kind == fragtally::ReadProblem::Kind::Changed,
                          QString::fromLocal8Bit(problem.text.c_str()), false);
      });
    }
    return;
  }
  ShowFirstGame(settings_.lastGame(session.LogPaths()));
  if (!complete) {
    ShowReadProblem();
    return;
  }
  UpdateFollowing();
}

void LogWindow::ShowFirstGame(int64_t game) {
  settings_.addRecentLog(session_->LogPaths());
  session_->SetCurrentGame(std::max<int64_t>(game, 1));  // and at most the last
  Show();
  FocusSteps();
}

void LogWindow::ShowReadProblem() {
  if (!session_ || !session_->log() || !session_->log()->Problem() || !window_) return;
  const fragtally::ReadProblem& problem = *session_->log()->Problem();
  ::ShowReadProblem(window_, QString::fromStdString(problem.path),
                    problem.kind == fragtally::ReadProblem::Kind::Changed, QString::fromLocal8Bit(problem.text.c_str()),
                    session_->GameCount() > 0);
}

void LogWindow::UpdateFollowing() {
  if (!reading_ || analysing()) return;
  if (waiting_ && !settings_.follow()) {
    // Not followed, a log with no game is what it was before: no games.
    waiting_ = false;
    const QString path = session_->LogPaths().join(QStringLiteral(", "));
    emit restartRequestedToTell([path](QWidget* parent) { ::ShowNoGames(parent, path); });
    return;
  }
  reading_->SetFollowing(settings_.follow() && (ShowsGames() || waiting_));
  // The mark of the game in progress comes and goes with following.
  if (ShowsGames() && session_->InProgress(session_->CurrentGame()) != shownInProgress_) ScheduleShow();
  UpdateActions();
}

void LogWindow::Grown(int64_t gamesBefore) {
  presenter_.Invalidate();
  if (waiting_) {
    if (session_->GameCount() <= 0) return;
    waiting_ = false;
    ShowFirstGame(1);
    season_->Grown();
    return;
  }
  if (!ShowsGames()) return;
  season_->Grown();
  // On the last game the window stays on the newest (tail); a user who
  // stepped back keeps the place. What changed is drawn again: the count of
  // games, and the game being written, when that is the one shown.
  const bool onLast = session_->CurrentGame() == gamesBefore;
  if (onLast) session_->SetCurrentGame(session_->GameCount());
  if (session_->GameCount() != gamesBefore || onLast) Show();
}

void LogWindow::Show() {
  showPending_ = false;
  if (!window_ || !session_) return;
  TallyCurrentGame();
  presenter_.Invalidate();
  const ShownGame shown = presenter_.Shown(*session_, encoding_);
  shownInProgress_ = shown.inProgress;
  window_->VysledkyHry(shown);
  settings_.setLastGame(session_->LogPaths(), session_->CurrentGame());
  // The view steps within the game's log; a season steps on into the next.
  window_->cmdHraPred->setVisible(session_->CanStep(-1));
  window_->cmdHraDalsi->setVisible(session_->CanStep(1));
  UpdateActions();
  season_->GameShown(session_->CurrentGame());
  emit gameShown(session_->CurrentGame());
}

void LogWindow::ScheduleShow() {
  if (showPending_) return;
  showPending_ = true;
  // Queued behind the input already waiting: a held key that outruns the
  // display moves CurrentGame several times, and only the latest is drawn.
  QTimer::singleShot(0, this, [this] {
    if (showPending_) Show();
  });
}

void LogWindow::TallyCurrentGame() {
  if (!session_->TallyGame(session_->CurrentGame())) TellUntallied(session_->CurrentGame());
}

void LogWindow::TellUntallied(int64_t game) {
  if (!session_->TellUntalliedOnce()) return;
  const QString path = QString::fromStdString(session_->LogPath());
  // After the game is drawn, and after any message already open; the
  // session is the context, so a restart in between drops the message.
  auto tell = std::make_shared<std::function<void()>>();
  *tell = [this, path, game, weak = std::weak_ptr<std::function<void()>>(tell)] {
    if (!window_) return;
    if (QApplication::activeModalWidget() != nullptr) {
      if (const auto again = weak.lock()) QTimer::singleShot(50, session_, [again] { (*again)(); });
      return;
    }
    ShowUntallied(window_, path, game);
  };
  QTimer::singleShot(0, session_, [tell] { (*tell)(); });
}

void LogWindow::cmdHraPred_Click() {
  // A click that raced past the first game goes nowhere.
  if (ShowsGames() && session_->SetCurrentGame(session_->CurrentGame() - 1)) Show();
}

void LogWindow::cmdHraDalsi_Click() {
  if (ShowsGames() && session_->SetCurrentGame(session_->CurrentGame() + 1)) Show();
}

void LogWindow::cmdRestart_Click() {
  if (window_) emit restartRequested({});
}

bool LogWindow::CanOpen() const { return window_ && !analysing() && window_->OpenButtonShown(); }

bool LogWindow::ShowsGames() const { return window_ && session_ && !analysing() && session_->HasGames(); }

bool LogWindow::CanRestart() const { return window_ && window_->RestartButtonShown(); }

void LogWindow::StepGames(int64_t delta) {
  if (ShowsGames() && session_->CanStep(delta)) GoToGame(session_->CurrentGame() + delta);
}

void LogWindow::GoToGame(int64_t game) {
  if (ShowsGames() && session_->SetCurrentGame(game)) ScheduleShow();
}

void LogWindow::SetEncoding(const NameEncoding& encoding) {
  encoding_ = encoding;
  if (season_) season_->SetEncoding(encoding);
  UpdateActions();
  if (ShowsGames()) Show();
}

void LogWindow::OpenOrAsk(const QStringList& paths) {
  if (!window_ || analysing() || paths.isEmpty()) return;
  if (CanOpen()) {
    OpenLogs(paths);
    return;
  }
  if (!AskOpenInstead(window_, paths.join(QStringLiteral(", "))) || !window_ || analysing()) return;
  emit restartRequested(paths);
}

void LogWindow::UpdateActions() { commands_->Update(settings_.follow(), encoding_); }

QMimeData* LogWindow::GameMimeData() {
  TallyCurrentGame();
  return presenter_.MimeData(*session_, encoding_);
}

QMenu* LogWindow::CreateContextMenu(QWidget* parent) {
  UpdateActions();
  return commands_->actions().CreateMenu(parent, settings_.recentLogs(), window_ && !analysing(),
                                         [this](const QStringList& paths) {
                                           // After the menu has handled its click.
                                           QTimer::singleShot(0, this, [this, paths] { OpenOrAsk(paths); });
                                         });
}

void LogWindow::ShowMenu(const QPoint& globalPos) {
  if (!window_) return;
  // Kept until the next one, never deleted while its click is handled;
  // popup, not exec: a menu opened during a read holds up nothing.
  if (menu_) menu_->deleteLater();
  menu_ = CreateContextMenu(window_);
  menu_->popup(globalPos);
}

void LogWindow::FocusSteps() {
  // Not on RESET, where Space (for viewers "next") threw the log away.
  if (!window_) return;
  if (!window_->cmdHraDalsi->isHidden()) {
    window_->cmdHraDalsi->setFocus(Qt::OtherFocusReason);
  } else if (!window_->cmdHraPred->isHidden()) {
    window_->cmdHraPred->setFocus(Qt::OtherFocusReason);
  }
}

void LogWindow::ShowPlayer(int64_t game, int slot) {
  if (!ShowsGames()) return;
  // Drawn now, not queued: the name box is focused once it holds the name.
  if (session_->SetCurrentGame(game) || showPending_) Show();
  if (!window_ || slot < 1 || slot > kTableRows || window_->txtJmeno(slot)->isHidden()) return;
  window_->activateWindow();
  window_->txtJmeno(slot)->setFocus(Qt::OtherFocusReason);
  window_->txtJmeno(slot)->selectAll();
}
