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

bool Session::Open(const QStringList& paths, bool follow, QStringList levelshotFolders, QString& reason,
                   QString& path) {
  if (log_ || paths.isEmpty()) return false;
  std::vector<std::string> files;
  for (const QString& p : paths) files.push_back(FileNameToBytes(p).toStdString());
  // The first read takes the logs as they are: a file that shrinks meanwhile
  // has changed, a gzip stream cut short is damaged. Following starts at the
  // last log's end. A pipe or a device could keep the window waiting forever.
  auto log = std::make_unique<fragtally::LogSession>(
      fragtally::SessionOptions{.tallies = fragtally::SessionOptions::Tallies::Late,
                                .follow = follow,
                                .followAfterFirstRead = true,
                                .regularFilesOnly = true});
  if (const fragtally::Expected<void> opened = log->Open(files); !opened) {
    // The core says "cannot read 'PATH': REASON"; the window names the path
    // on a line of its own.
    std::string why = opened.error();
    path = paths.first();
    for (qsizetype i = 0; i < paths.size(); ++i) {
      const std::string prefix = "cannot read '" + files[static_cast<size_t>(i)] + "': ";
      if (!why.starts_with(prefix)) continue;
      why.erase(0, prefix.size());
      path = paths[i];
      break;
    }
    reason = QString::fromLocal8Bit(why.c_str());
    return false;
  }
  log_ = std::move(log);
  logPaths_ = paths;
  logPath_ = paths.last().toStdString();
  logSize_ = 0;
  for (const QString& p : paths) {
    logFileNames_.append(QFileInfo(p).fileName());
    logSize_ += QFileInfo(p).size();
  }
  levelshotFolders_ = std::move(levelshotFolders);
  return true;
}

fragtally::GameLocation Session::Locate(int64_t g) const {
  static const fragtally::GameTables kNoLog;
  if (!log_) return {&kNoLog, g, 0, {}};
  return log_->Locate(g);
}

const fragtally::Game& Session::GameAt(int64_t g) const {
  const fragtally::GameLocation at = Locate(g);
  return at.tables->game(at.game);
}

const QString& Session::LogFileNameOf(int64_t g) const { return LogFileNameAt(Locate(g).log); }

const QString& Session::LogFileNameAt(size_t log) const {
  static const QString kNone;
  return static_cast<qsizetype>(log) < logFileNames_.size() ? logFileNames_[static_cast<qsizetype>(log)] : kNone;
}

bool Session::InProgress(int64_t g) const {
  return log_ && log_->Following() && g >= 1 && g == GameCount() && GameAt(g).EndTime.empty();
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
  for (int64_t g = current_ + step; g >= 1 && g <= GameCount(); g += step) {
    if (GameAt(g).PlayerCount() > 0) return g;
  }
  return 0;
}

int64_t Session::BytesRead() const {
  return log_ ? static_cast<int64_t>(log_->Fraction() * static_cast<double>(logSize_)) : 0;
}
