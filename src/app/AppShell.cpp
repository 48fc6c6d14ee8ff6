#include "AppShell.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <string>
#include <utility>

#include "AnalyzeLog.h"
#include "Funkce.h"
#include "MappedFile.h"
#include "TextHelpers.h"
#include "fragtally/version.h"
#include "frmFileDialog.h"
#include "frmMain.h"

namespace {

const QString kMakerAddress = QStringLiteral("www.dromlin.example");
const QString kLogFilter = QStringLiteral("server LOG file (*.log)|*.log");
const QString kDialogTitle = QStringLiteral("Open LOG file");

// The window repaints and takes input about 60 times a second during a pass;
// letting it do so on every line would make a big log many times slower.
constexpr qint64 kEventIntervalMs = 16;
// Reading the clock on every line costs more than the line itself, so the
// pass looks at it only every so many lines.
constexpr unsigned kLinesBetweenClockReads = 64;

// The one file a drag carries, or an empty text.
QString DroppedFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return {};
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
  return urls.first().toLocalFile();
}

}  // namespace

AppShell::AppShell(QObject* parent) : QObject(parent) {}

AppShell::~AppShell() {
  if (frmMain* w = window_) {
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
  auto* w = new frmMain;
  window_ = w;
  connect(w->cmdOpenFile, &QAbstractButton::clicked, this, &AppShell::CmdOpenFile_Click);
  connect(w->cmdHraPred, &QAbstractButton::clicked, this, &AppShell::cmdHraPred_Click);
  connect(w->cmdHraDalsi, &QAbstractButton::clicked, this, &AppShell::cmdHraDalsi_Click);
  connect(w->cmdRestart, &QAbstractButton::clicked, this, &AppShell::cmdRestart_Click);
  w->setAcceptDrops(true);
  w->installEventFilter(this);
  Form_Load();
}

void AppShell::Form_Load() {
  frmMain* w = window_;
  QString folder = QCoreApplication::applicationDirPath();
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  w->tables.AppPath = QDir::toNativeSeparators(folder).toStdString();
  // Major "." minor and then the revision with no separator: 0.8.0.4 is "0.84".
  const QString version = QString::number(fragtally::version::kMajor) + QLatin1Char('.') +
                          QString::number(fragtally::version::kMinor) +
                          QString::number(fragtally::version::kRevision);
  w->tables.VersionText = version.toStdString();
  w->setWindowTitle(QStringLiteral("Fragtally by Dromlin (") + kMakerAddress + QStringLiteral(") ver. ") + version);
  w->DefaultLevelshot = w->imgLevelshot->picture();
}

void AppShell::CmdOpenFile_Click() {
  if (!window_ || analysing_) return;
  QString path;
  {
    // The owner exists only for the dialog and goes whatever the answer.
    const std::unique_ptr<frmFileDialog> owner = std::make_unique<frmFileDialog>();
    // A dialog centres on its owner: the owner, never shown, sits over the
    // main window, so the dialog opens there and not in a screen corner.
    owner->move(window_->geometry().center() - owner->rect().center());
    QString filter = kLogFilter;
    path = ShowOpenDialog(owner.get(), filter, kDialogTitle, QString::fromStdString(window_->tables.AppPath));
  }
  if (path.isEmpty() || !window_) return;
  OpenLog(path);
}

void AppShell::OpenLog(const QString& path) {
  frmMain* w = window_;
  if (!w || analysing_ || path.isEmpty()) return;
  fragtally::GameTables& tables = w->tables;
  tables.LogPath = path.toStdString();

  fragtally::MappedFile file;
  std::string reason;
  if (!file.Open(QFile::encodeName(path).toStdString(), reason)) {
    tables.LogPath.clear();
    QMessageBox::warning(w, kDialogTitle,
                         QStringLiteral("The file cannot be read:\n%1\n\n%2")
                             .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(reason)));
    return;
  }
  const std::string_view LogText = file.Text();
  const auto L = static_cast<int64_t>(LogText.size());

  w->cmdOpenFile->hide();
  w->cmdRestart->show();
  const QFileInfo levelshots(QString::fromStdString(tables.AppPath) + QStringLiteral("/levelshots"));
  tables.LevelshotsFound = levelshots.exists() || levelshots.isSymLink();
  w->lblSoubor->show();

  // The labels change only when the percentage they show does, and the
  // window gets its events at the first line and then every 16 ms or so.
  QElapsedTimer sinceEvents;
  unsigned linesToClockRead = 0;
  bool first = true;
  QString shown;
  const fragtally::ProgressStep progress = [&](int64_t ReadPos, int64_t Length) {
    if (stop_ != Stop::None) return false;
    if (!first) {
      if (++linesToClockRead < kLinesBetweenClockReads) return true;
      linesToClockRead = 0;
      if (sinceEvents.elapsed() < kEventIntervalMs) return true;
    }
    const double percent = static_cast<double>(ReadPos) / static_cast<double>(Length) * 100.0;
    const QString text =
        QString::fromStdString(fragtally::FormatNum(percent, fragtally::NumPattern::TwoDigits)) + QLatin1Char('%');
    if (first) {
      w->lblSouborL->setText(QStringLiteral("ANALYZING:"));
      w->lblSouborL->show();
      first = false;
    }
    if (text != shown) {
      w->lblSoubor->setText(text);
      shown = text;
    }
    QCoreApplication::processEvents();
    sinceEvents.start();
    return stop_ == Stop::None;
  };

  analysing_ = true;
  stop_ = Stop::None;
  fragtally::AnalyzeLog(tables, LogText, L, progress);
  analysing_ = false;
  const Stop stop = std::exchange(stop_, Stop::None);

  // A restart or a close pressed during the pass: the pass has let go of the
  // window's tables, so the window can go now.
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
  tables.CurrentGame = 1;
  w->VysledkyHry();
}

void AppShell::cmdHraPred_Click() {
  if (!window_ || analysing_) return;
  window_->tables.CurrentGame -= 1;
  window_->VysledkyHry();
}

void AppShell::cmdHraDalsi_Click() {
  if (!window_ || analysing_) return;
  window_->tables.CurrentGame += 1;
  window_->VysledkyHry();
}

void AppShell::cmdRestart_Click() {
  if (!window_) return;
  if (analysing_) {
    // The pass still reads the window's tables; it stops at its next line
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

bool AppShell::AcceptsLog() const { return window_ && !analysing_ && !window_->cmdOpenFile->isHidden(); }

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Close:
      // The window closes (and with the last window the program ends); a
      // pass still running stops at its next line and shows nothing.
      if (analysing_) stop_ = Stop::Close;
      break;
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      if (AcceptsLog() && !DroppedFile(drag->mimeData()).isEmpty()) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (AcceptsLog()) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = DroppedFile(drop->mimeData());
      if (!AcceptsLog() || path.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // Analysed after the drop has finished, so the file manager that
      // started the drag is not kept waiting for the whole pass.
      QTimer::singleShot(0, this, [this, path] {
        if (AcceptsLog()) OpenLog(path);
      });
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
