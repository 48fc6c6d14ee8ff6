#include "LogWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>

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
#include "Session.h"
#include "Settings.h"
#include "WindowCommands.h"
#include "WindowDialogs.h"
#include "WindowInput.h"
#include "fragtally/version.h"
#include "frmFileDialog.h"
#include "frmMain.h"

namespace {

const QString kLogFilter = QStringLiteral("Server logs (*.log *.log.gz *.gz)|*.log;*.log.gz;*.gz|All files (*)|*");
const QString kDialogTitle = QStringLiteral("Open LOG file");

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
  connect(input, &WindowInput::fileDropped, this, &LogWindow::OpenOrAsk);
  connect(input, &WindowInput::closing, this, [this] {
    // The window closes (and with the last window the program ends); a
    // read still running is dropped with the session and shows nothing.
    if (analysing()) emit dropRequested();
  });
  commands_->actions().AddTo(w);
  Form_Load();
  UpdateActions();
  w->show();
}

void LogWindow::Drop() {
  if (reading_) reading_->Stop();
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
  if (!CanOpen()) return;
  // The first time in the program's folder, then where the last log was.
  QString folder = settings_.lastFolder();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QString::fromStdString(session_->AppPath());
  QString path;
  {
    // The owner exists only for the dialog and goes whatever the answer.
    const std::unique_ptr<frmFileDialog> owner = std::make_unique<frmFileDialog>();
    // A dialog centres on its owner: the owner, never shown, sits over the
    // main window, so the dialog opens there and not in a screen corner.
    owner->move(window_->geometry().center() - owner->rect().center());
    QString filter = kLogFilter;
    path = ShowOpenDialog(owner.get(), filter, kDialogTitle, folder);
  }
  if (path.isEmpty() || !window_) return;
  OpenLog(path);
}

void LogWindow::OpenLog(const QString& chosen) {
  frmMain* w = window_;
  if (!w || !session_ || analysing() || chosen.isEmpty() || !w->OpenButtonShown()) return;
  // Always a file: "-" is one named so, not standard input.
  const QString path = QFileInfo(chosen).absoluteFilePath();
  QString reason;
  const QStringList levelshots = LevelshotFolders(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                                  QString::fromStdString(session_->AppPath()));
  if (!session_->Open(path, settings_.follow(), levelshots, reason)) {
    ShowCannotRead(w, path, reason);
    return;
  }
  if (openedLogHook_) openedLogHook_(session_->log()->FileForTesting(0));
  settings_.setLastFolder(QFileInfo(path).absolutePath());
  w->ShowAnalysing();
  w->ShowProgress(ReadPercent(0.0));
  reading_->Start();
  UpdateActions();
}

void LogWindow::FirstReadDone() {
  Session& session = *session_;
  const QString path = QString::fromStdString(session.LogPath());
  const bool complete = !session.log()->Problem();
  UpdateActions();
  if (session.GameCount() <= 0) {
    // Back to the start window, ready for another file, and the news
    // over it.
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
  settings_.addRecentLog(path);
  session.SetCurrentGame(1);
  Show();
  if (!complete) {
    ShowReadProblem();
    return;
  }
  UpdateFollowing();
}

void LogWindow::ShowReadProblem() {
  if (!session_ || !session_->log() || !session_->log()->Problem() || !window_) return;
  const fragtally::ReadProblem& problem = *session_->log()->Problem();
  ::ShowReadProblem(window_, QString::fromStdString(session_->LogPath()),
                    problem.kind == fragtally::ReadProblem::Kind::Changed, QString::fromLocal8Bit(problem.text.c_str()),
                    session_->GameCount() > 0);
}

void LogWindow::UpdateFollowing() {
  if (!reading_ || analysing()) return;
  reading_->SetFollowing(settings_.follow() && ShowsGames());
  UpdateActions();
}

void LogWindow::Grown(int64_t gamesBefore) {
  presenter_.Invalidate();
  // The place shown stays; what changed is drawn again: the count of games,
  // and the game being written, when that is the one shown.
  if (!ShowsGames()) return;
  if (session_->GameCount() != gamesBefore || session_->CurrentGame() == gamesBefore) Show();
}

void LogWindow::Show() {
  showPending_ = false;
  if (!window_ || !session_) return;
  TallyCurrentGame();
  presenter_.Invalidate();
  window_->VysledkyHry(presenter_.Shown(*session_, encoding_));
  UpdateActions();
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
  // The button shows only where a game comes before; a click that raced
  // past that goes nowhere.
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
  UpdateActions();
  if (ShowsGames()) Show();
}

void LogWindow::OpenOrAsk(const QString& path) {
  if (!window_ || analysing() || path.isEmpty()) return;
  if (CanOpen()) {
    OpenLog(path);
    return;
  }
  if (!AskOpenInstead(window_, path) || !window_ || analysing()) return;
  emit restartRequested(path);
}

void LogWindow::UpdateActions() { commands_->Update(settings_.follow(), encoding_); }

QMimeData* LogWindow::GameMimeData() {
  TallyCurrentGame();
  return presenter_.MimeData(*session_, encoding_);
}

QMenu* LogWindow::CreateContextMenu(QWidget* parent) {
  UpdateActions();
  return commands_->actions().CreateMenu(parent, settings_.recentLogs(), window_ && !analysing(),
                                         [this](const QString& path) {
                                           // After the menu has handled its click.
                                           QTimer::singleShot(0, this, [this, path] { OpenOrAsk(path); });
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
