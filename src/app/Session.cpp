#include "Session.h"

#include <QFile>
#include <QFileInfo>

#include "FileNames.h"
#include "LogFile.h"

#include <algorithm>
#include <utility>

Session::Session(std::string appPath, std::string versionText, QObject* parent)
    : QObject(parent), appPath_(std::move(appPath)), versionText_(std::move(versionText)) {}

Session::~Session() {
  // Work deferred for the session uses the core's session: it goes first.
  const QObjectList deferred = children();
  qDeleteAll(deferred);
}

bool Session::Open(const QString& path, bool follow, QStringList levelshotFolders, QString& reason) {
  if (log_) return false;
  const std::string file = FileNameToBytes(path).toStdString();
  // The first read takes the log as it is: a file that shrinks meanwhile
  // has changed, a gzip stream cut short is damaged. Following starts at
  // its end. A pipe or a device could keep the window waiting forever.
  auto log = std::make_unique<fragtally::LogSession>(
      fragtally::SessionOptions{.tallies = fragtally::SessionOptions::Tallies::Late,
                                .follow = follow,
                                .followAfterFirstRead = true,
                                .regularFilesOnly = true});
  if (const fragtally::Expected<void> opened = log->Open({file}); !opened) {
    // The core says "cannot read 'PATH': REASON"; the window names the path
    // on a line of its own.
    std::string why = opened.error();
    const std::string prefix = "cannot read '" + file + "': ";
    if (why.starts_with(prefix)) why.erase(0, prefix.size());
    reason = QString::fromLocal8Bit(why.c_str());
    return false;
  }
  log_ = std::move(log);
  logPath_ = path.toStdString();
  logFileName_ = QFileInfo(path).fileName();
  logSize_ = QFileInfo(path).size();
  levelshotFolders_ = std::move(levelshotFolders);
  return true;
}

const fragtally::GameTables& Session::tables() const {
  static const fragtally::GameTables kNoLog;
  return log_ ? log_->Tables(0) : kNoLog;
}

bool Session::SetCurrentGame(int64_t g) {
  if (GameCount() < 1) return false;
  const int64_t target = std::clamp<int64_t>(g, 1, GameCount());
  if (target == current_) return false;
  current_ = target;
  return true;
}

int64_t Session::GameWithPlayers(int direction) const {
  const int step = direction > 0 ? 1 : -1;
  const fragtally::GameTables& games = tables();
  for (int64_t g = current_ + step; g >= 1 && g <= GameCount(); g += step) {
    if (games.game(g).PlayerCount() > 0) return g;
  }
  return 0;
}

int64_t Session::BytesRead() const {
  return log_ ? static_cast<int64_t>(log_->Fraction() * static_cast<double>(logSize_)) : 0;
}
