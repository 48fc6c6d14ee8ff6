#include "AppShell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "FileNames.h"
#include "Funkce.h"
#include "LogAnalyzer.h"
#include "LogFile.h"
#include "ParallelAnalyzer.h"
#include "ReadProgress.h"
#include "TextHelpers.h"
#include "fragtally/version.h"
#include "frmFileDialog.h"
#include "frmMain.h"

namespace {

const QString kLogFilter = QStringLiteral("Server logs (*.log *.log.gz *.gz)|*.log;*.log.gz;*.gz|All files (*)|*");
const QString kDialogTitle = QStringLiteral("Open LOG file");

// The log is read this much at a time between looks at the clock.
constexpr size_t kReadSize = size_t{1} << 20;
// A followed log is looked at this often even without a watcher's word.
constexpr int kPollIntervalMs = 1000;
// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

// The one file a drag carries, or an empty text.
QString DroppedFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return {};
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
  return LocalFileFromUrl(urls.first());
}

QString NativePath(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

AppShell::AppShell(Settings* settings, QObject* parent)
    : QObject(parent),
      ownSettings_(settings ? nullptr : std::make_unique<Settings>()),
      settings_(settings ? settings : ownSettings_.get()),
      encoding_(settings_->encoding()),
      session_(std::make_unique<Session>()) {}

AppShell::~AppShell() {
  if (frmMain* w = window_) {
    window_ = nullptr;
    w->removeEventFilter(this);
    delete w;
  }
}

frmMain* AppShell::window() const { return window_.data(); }

void AppShell::Start() {
  CreateWindow();
  window_->show();
}

void AppShell::CreateWindow() {
  watcher_.reset();
  pollTimer_.reset();
  session_ = std::make_unique<Session>();
  showPending_ = false;
  wheelDelta_ = 0;
  auto* w = new frmMain;
  window_ = w;
  connect(w->cmdOpenFile, &QAbstractButton::clicked, this, &AppShell::CmdOpenFile_Click);
  connect(w->cmdHraPred, &QAbstractButton::clicked, this, &AppShell::cmdHraPred_Click);
  connect(w->cmdHraDalsi, &QAbstractButton::clicked, this, &AppShell::cmdHraDalsi_Click);
  connect(w->cmdRestart, &QAbstractButton::clicked, this, &AppShell::cmdRestart_Click);
  w->setAcceptDrops(true);
  w->installEventFilter(this);
  CreateShortcuts();
  Form_Load();
}

void AppShell::Form_Load() {
  frmMain* w = window_;
  QString folder = QCoreApplication::applicationDirPath();
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  session_->AppPath = QDir::toNativeSeparators(folder).toStdString();
  // Major "." minor and then the revision with no separator: 0.8.0.4 is "0.84".
  const QString version = QString::number(fragtally::version::kMajor) + QLatin1Char('.') +
                          QString::number(fragtally::version::kMinor) + QString::number(fragtally::version::kRevision);
  session_->VersionText = version.toStdString();
  w->ShowCaption(version);
}

void AppShell::CmdOpenFile_Click() {
  if (!CanOpen()) return;
  // The first time in the program's folder, then where the last log was.
  QString folder = settings_->lastFolder();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QString::fromStdString(session_->AppPath);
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

void AppShell::OpenLog(const QString& chosen) {
  frmMain* w = window_;
  if (!w || analysing_ || chosen.isEmpty() || !w->OpenButtonShown()) return;
  // Always a file: "-" is one named so, not standard input, since a pipe
  // or a device could keep the window waiting on a read that never ends.
  const QString path = QFileInfo(chosen).absoluteFilePath();
  Session& session = *session_;
  session.LogPath = path.toStdString();

  auto file = std::make_unique<fragtally::LogFile>();
  std::string reason;
  std::error_code error;
  const auto type = std::filesystem::status(FileNameToBytes(path).toStdString(), error).type();
  const bool special =
      !error && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::directory;
  if (special) reason = "not a regular file (a pipe or a device)";
  if (special || !file->Open(FileNameToBytes(path).toStdString(), reason)) {
    session.LogPath.clear();
    QMessageBox::warning(
        w, kDialogTitle,
        QStringLiteral("The file cannot be read:\n%1\n\n%2").arg(NativePath(path), QString::fromLocal8Bit(reason)));
    return;
  }
  if (openedLogHook_) openedLogHook_(*file);
  session.file = std::move(file);
  session.logFileName = QFileInfo(path).fileName();
  settings_->setLastFolder(QFileInfo(path).absolutePath());

  session.levelshotFolders = LevelshotFolders(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                              QString::fromStdString(session.AppPath));
  session.LevelshotsFound = !session.levelshotFolders.isEmpty();

  // A plain file can be read again, so its kills are tallied game by game
  // as they are shown; a compressed one only with the pass.
  if (session.file->IsRegularFile()) {
    session.lateTallies = std::make_unique<LateTallies>();
    if (!session.lateTallies->Open(path)) session.lateTallies.reset();
  }

  analysing_ = true;
  stop_ = Stop::None;
  ReadWholeLog();
  lastPassBytes_ = session.pass->BytesFed();
  analysing_ = false;
  const Stop stop = std::exchange(stop_, Stop::None);

  // A restart or a close pressed during the pass: the pass has let go of the
  // session's tables, so the window can go now.
  if (stop == Stop::Restart) {
    RebuildWindow();
    return;
  }
  if (stop == Stop::Close) {
    window_ = nullptr;
    w->removeEventFilter(this);
    w->deleteLater();
    return;
  }

  if (session.lateTallies) {
    // The last game may go on as the log grows: it is tallied now, and what
    // is read from here on is tallied as it comes.
    fragtally::LogAnalyzer::Position where = session.pass->Where();
    const int64_t booked = where.bytesFed - static_cast<int64_t>(where.unfinishedLine.size());
    // Should the last game fail, it says so when it is shown.
    session.lateTallies->Start(session.tables, booked);
    session.pass =
        std::make_unique<fragtally::LogAnalyzer>(session.tables, fragtally::AnalyzerOptions{}, std::move(where));
  }

  const fragtally::LogFile::State state = session.file->state();
  const bool complete = state == fragtally::LogFile::State::End;
  // A log that is followed may be in the middle of writing its last line,
  // which waits for its line feed; otherwise the last line counts as it is.
  if (!complete || !following() || !session.file->IsRegularFile()) FinishPass();
  if (session.tables.GameCount <= 0) {
    if (complete) {
      ShowNoGames(path);
    } else {
      ShowReadProblem(true);
    }
    return;
  }
  settings_->addRecentLog(path);
  session.CurrentGame = 1;
  Show();
  if (session.lateTallies) QTimer::singleShot(0, this, [this, late = session.lateTallies.get()] { TallyLater(late); });
  if (!complete) {
    ShowReadProblem();
    return;
  }
  UpdateFollowing();
}

void AppShell::ReadWholeLog() {
  frmMain* w = window_;
  Session& session = *session_;
  fragtally::LogFile& file = *session.file;
  ReadProgress progress(file.FileSize());
  const auto giveEvents = [&](int64_t position) {
    w->ShowProgress(progress.Percent(position));
    QCoreApplication::processEvents();
    progress.Given();
    return stop_ == Stop::None;
  };

  w->ShowAnalysing();
  // The log is there as a whole: every core analyses a part of it while
  // this thread reads the next. The pass that comes back goes on with the
  // log if it is followed as it grows.
  fragtally::ParallelAnalyzer parallel(session.tables,
                                       fragtally::AnalyzerOptions{.tallyKills = session.lateTallies == nullptr});
  session.pass = parallel.AnalyzeAndContinue([&](char* buffer, size_t size) -> size_t {
    while (file.state() == fragtally::LogFile::State::Reading) {
      // Compressed, the file position is all there is to share.
      if (progress.Due() && !giveEvents(file.FilePosition())) return 0;
      const size_t n = file.ReadInto(buffer, std::min(size, kReadSize));
      if (n > 0) return n;
    }
    return 0;
  });
}

void AppShell::FinishPass() {
  Session& session = *session_;
  if (!session.pass || session.finished) return;
  session.pass->Finish();
  session.finished = true;
}

void AppShell::ShowReadProblem(bool startAgain) {
  const Session& session = *session_;
  if (!session.file || !window_) return;
  const QString path = NativePath(QString::fromStdString(session.LogPath));
  const QString what = session.file->state() == fragtally::LogFile::State::Changed
                           ? QStringLiteral("%1 changed while it was read.").arg(path)
                           : QStringLiteral("%1 could not be read to its end: %2.")
                                 .arg(path, QString::fromLocal8Bit(session.file->Problem().c_str()));
  const QString shown = session.tables.GameCount > 0 ? QStringLiteral("The games shown are those read before.")
                                                     : QStringLiteral("No game was read before.");
  // The start window behind the message, not the progress of a read that
  // is over; the session goes with the old window.
  if (startAgain) RebuildWindow();
  QMessageBox box(QMessageBox::Warning, kDialogTitle, what, QMessageBox::Ok, window_);
  box.setInformativeText(shown);
  box.exec();
}

void AppShell::ShowNoGames(const QString& path) {
  // Showing "game 1 of 0" with empty texts would pass a failure off as a
  // result: say what happened over the start window, to which it goes back.
  const QString what = QStringLiteral("No games found in %1.").arg(NativePath(path));
  RebuildWindow();
  QMessageBox box(QMessageBox::Information, kDialogTitle, what, QMessageBox::Ok, window_);
  box.setInformativeText(
      QStringLiteral("Fragtally reads the log a game server writes, in which every game starts with an "
                     "InitGame line. This file has no such line."));
  box.exec();
}

void AppShell::UpdateFollowing() {
  Session& session = *session_;
  const bool follow = following() && window_ && !analysing_ && ShowsGames() && session.file &&
                      session.file->IsRegularFile() && session.file->state() == fragtally::LogFile::State::End;
  if (!follow) {
    watcher_.reset();
    pollTimer_.reset();
    // Without following, the log is what the file holds now, last line
    // included.
    if (session.pass && !session.finished && !analysing_ && !following()) {
      const int64_t games = session.tables.GameCount;
      FinishPass();
      if (ShowsGames() && (session.tables.GameCount != games || session.CurrentGame == games)) Show();
    }
    return;
  }
  if (watcher_) return;
  session.file->SetFollowing(true);
  // The watcher tells at once where it can; the timer looks every second
  // anyway, since network shares send no events.
  watcher_ = std::make_unique<QFileSystemWatcher>();
  watcher_->addPath(QString::fromStdString(session.LogPath));
  connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this, &AppShell::PollLog);
  pollTimer_ = std::make_unique<QTimer>();
  pollTimer_->setInterval(kPollIntervalMs);
  connect(pollTimer_.get(), &QTimer::timeout, this, &AppShell::PollLog);
  pollTimer_->start();
}

void AppShell::PollLog() {
  Session& session = *session_;
  if (!watcher_ || !session.file || analysing_) return;
  // A log replaced by a new file drops out of the watcher; watch the new one.
  const QString path = QString::fromStdString(session.LogPath);
  if (!watcher_->files().contains(path)) watcher_->addPath(path);

  fragtally::LogFile& file = *session.file;
  if (file.state() == fragtally::LogFile::State::End) {
    const fragtally::LogFile::PollResult polled = file.Poll();
    if (polled != fragtally::LogFile::PollResult::Grown && polled != fragtally::LogFile::PollResult::Restarted) return;
  }
  const int64_t games = session.tables.GameCount;
  // A few milliseconds of reading at a time, so a big addition never holds
  // the window; the rest follows at once after the window's events.
  QElapsedTimer reading;
  reading.start();
  while (file.state() == fragtally::LogFile::State::Reading && reading.elapsed() < ReadProgress::kIntervalMs) {
    const std::string_view piece = file.Read();
    if (!piece.empty()) session.pass->Feed(piece);
  }
  // The place shown stays; what changed is drawn again: the count of games,
  // and the game being written, when that is the one shown.
  if (session.tables.GameCount != games || session.CurrentGame == games) Show();

  switch (file.state()) {
    case fragtally::LogFile::State::Reading:
      QTimer::singleShot(0, this, &AppShell::PollLog);
      break;
    case fragtally::LogFile::State::End:
      break;
    default:
      // Damaged or failed: nothing more can be read from this stream.
      watcher_.reset();
      pollTimer_.reset();
      ShowReadProblem();
      break;
  }
}

void AppShell::Show() {
  showPending_ = false;
  frmMain* w = window_;
  if (!w) return;
  Session& session = *session_;
  TallyCurrentGame();
  ShownGame shown;
  shown.tables = &session.tables;
  shown.CurrentGame = session.CurrentGame;
  shown.logFileName = session.logFileName;
  shown.levelshotFolders = session.levelshotFolders;
  shown.encoding = encoding_;
  w->VysledkyHry(shown);
  emit gameShown(session.CurrentGame);
}

void AppShell::TallyCurrentGame() {
  Session& session = *session_;
  if (session.lateTallies && !session.lateTallies->Tally(session.tables, session.CurrentGame)) {
    TellUntallied(session.CurrentGame);
  }
}

void AppShell::TallyLater(LateTallies* late) {
  // A slice at a time, so the window keeps its pace; a restart ends it.
  if (session_->lateTallies.get() != late) return;
  QElapsedTimer slice;
  slice.start();
  while (slice.elapsed() < ReadProgress::kIntervalMs / 2) {
    if (!late->TallyNext(session_->tables)) return;
  }
  QTimer::singleShot(0, this, [this, late] { TallyLater(late); });
}

void AppShell::TellUntallied(int64_t game) {
  Session& session = *session_;
  if (session.toldUntallied) return;
  session.toldUntallied = true;
  QTimer::singleShot(0, this, [this, game, s = &session] { TellUntalliedNow(s, game); });
}

void AppShell::TellUntalliedNow(const Session* session, int64_t game) {
  if (session_.get() != session || !window_) return;  // a restart came first
  // After the game is drawn, and after any message already open.
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(50, this, [this, session, game] { TellUntalliedNow(session, game); });
    return;
  }
  const QString path = NativePath(QString::fromStdString(session->LogPath));
  QMessageBox box(
      QMessageBox::Warning, kDialogTitle,
      QStringLiteral("%1 changed after it was read: the kills of game %2 cannot be counted.").arg(path).arg(game),
      QMessageBox::Ok, window_);
  box.setInformativeText(QStringLiteral("Open the log again to count them."));
  box.exec();
}

void AppShell::ScheduleShow() {
  if (showPending_) return;
  showPending_ = true;
  // Queued behind the input already waiting: a held key that outruns the
  // display moves CurrentGame several times, and only the latest is drawn.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (showPending_) Show();
      },
      Qt::QueuedConnection);
}

void AppShell::cmdHraPred_Click() {
  if (!window_ || analysing_) return;
  session_->CurrentGame -= 1;
  Show();
}

void AppShell::cmdHraDalsi_Click() {
  if (!window_ || analysing_) return;
  session_->CurrentGame += 1;
  Show();
}

void AppShell::cmdRestart_Click() {
  if (!window_) return;
  if (analysing_) {
    // The pass still reads the session's tables; it stops at its next line
    // and the open command rebuilds the window then.
    if (stop_ == Stop::None) stop_ = Stop::Restart;
    return;
  }
  RebuildWindow();
}

void AppShell::RebuildWindow() {
  // The old window's click handler may still be on the stack: it is only
  // hidden here and deleted once control is back in the event loop.
  frmMain* old = window_;
  window_ = nullptr;
  if (old) {
    old->removeEventFilter(this);
    old->hide();
    old->deleteLater();
  }
  Start();
}

bool AppShell::CanOpen() const { return window_ && !analysing_ && window_->OpenButtonShown(); }

bool AppShell::AcceptsLog() const { return CanOpen(); }

bool AppShell::ShowsGames() const {
  return window_ && !analysing_ && session_->CurrentGame >= 1 && session_->tables.GameCount >= 1;
}

bool AppShell::CanRestart() const { return window_ && window_->RestartButtonShown(); }

void AppShell::SetEncodingForThisRun(NameEncoding encoding) {
  encoding_ = encoding;
  if (ShowsGames()) Show();
}

void AppShell::SetEncoding(NameEncoding encoding) {
  settings_->setEncoding(encoding);
  SetEncodingForThisRun(encoding);
}

void AppShell::OpenOrAsk(const QString& path) {
  if (!window_ || analysing_ || path.isEmpty()) return;
  if (AcceptsLog()) {
    OpenLog(path);
    return;
  }
  const auto answer =
      QMessageBox::question(window_, kDialogTitle, QStringLiteral("Open %1 instead?").arg(NativePath(path)),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (answer != QMessageBox::Yes || !window_ || analysing_) return;
  RebuildWindow();
  OpenLog(path);
}

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Close:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      break;
    default:
      // Nothing else is wanted; and while a window is destroyed, its
      // controls still send events that must not reach for the window.
      return QObject::eventFilter(watched, event);
  }
  if (watched != window_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Close:
      // The window closes (and with the last window the program ends); a
      // pass still running stops at its next line and shows nothing.
      if (analysing_) stop_ = Stop::Close;
      break;
    case QEvent::ContextMenu:
      ShowMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      wheel->accept();
      if (!ShowsGames()) {
        wheelDelta_ = 0;
        return true;
      }
      // Fine-grained wheels send parts of a notch; a game per whole notch.
      wheelDelta_ += wheel->angleDelta().y();
      while (wheelDelta_ <= -kWheelNotch) {
        wheelDelta_ += kWheelNotch;
        StepGames(1);
      }
      while (wheelDelta_ >= kWheelNotch) {
        wheelDelta_ -= kWheelNotch;
        StepGames(-1);
      }
      return true;
    }
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      if (window_ && !analysing_ && !DroppedFile(drag->mimeData()).isEmpty()) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (window_ && !analysing_) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = DroppedFile(drop->mimeData());
      if (!window_ || analysing_ || path.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // Opened after the drop has finished, so the file manager that started
      // the drag is not kept waiting for the question or the whole pass.
      QTimer::singleShot(0, this, [this, path] { OpenOrAsk(path); });
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
