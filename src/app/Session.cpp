#include "Session.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

Session::Session(std::string appPath, std::string versionText, QObject* parent)
    : QObject(parent), appPath_(std::move(appPath)), versionText_(std::move(versionText)) {}

Session::~Session() {
  // Work deferred for the session (a read on its thread among it) uses the
  // tables and the file: it goes before they do.
  const QObjectList deferred = children();
  qDeleteAll(deferred);
}

bool Session::SetCurrentGame(int64_t g) {
  if (tables_.GameCount < 1) return false;
  const int64_t target = std::clamp<int64_t>(g, 1, tables_.GameCount);
  if (target == current_) return false;
  current_ = target;
  return true;
}

int64_t Session::GameWithPlayers(int direction) const {
  const int step = direction > 0 ? 1 : -1;
  for (int64_t g = current_ + step; g >= 1 && g <= tables_.GameCount; g += step) {
    if (tables_.game(g).PlayerCount() > 0) return g;
  }
  return 0;
}

void Session::SetLog(const QString& path, std::unique_ptr<fragtally::LogFile> file, QStringList levelshotFolders) {
  logPath_ = path.toStdString();
  logFileName_ = QFileInfo(path).fileName();
  file_ = std::move(file);
  levelshotFolders_ = std::move(levelshotFolders);
}

void Session::FinishPass() {
  if (!pass_ || finished_) return;
  pass_->Finish();
  finished_ = true;
}

int64_t Session::BookedBytes() const {
  if (!pass_) return 0;
  const fragtally::LogAnalyzer::Position where = pass_->Where();
  return where.bytesFed - static_cast<int64_t>(where.unfinishedLine.size());
}

bool Session::TallyGame(int64_t g) { return !lateTallies_ || lateTallies_->Tally(tables_, g); }
