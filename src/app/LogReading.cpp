#include "LogReading.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <chrono>

#include "LogSession.h"
#include "Session.h"

namespace {

// A step's work at most, so the window takes its events about 60 times a
// second while a log is read. After the first read a step only waits for
// background tallies or reads what a followed log added: a short step keeps
// the keys prompt.
constexpr std::chrono::milliseconds kFirstReadStep{16};
constexpr std::chrono::milliseconds kLaterStep{4};
// A followed log is looked at this often even without a watcher's word.
constexpr int kPollIntervalMs = 1000;

}  // namespace

LogReading::LogReading(Session& session) : QObject(&session), session_(session) {}

LogReading::~LogReading() = default;

void LogReading::Start() {
  fragtally::LogSession* log = session_.log();
  if (!log || started_) return;
  started_ = true;
  stepQueued_ = true;
  QTimer::singleShot(0, this, &LogReading::Step);
}

void LogReading::Stop() {
  stopped_ = true;
  Watch(false);
  if (session_.log()) session_.log()->Stop();
}

bool LogReading::FirstReadRunning() const {
  return started_ && !stopped_ && session_.log() && !session_.log()->FirstReadDone();
}

void LogReading::SetFollowing(bool follow) {
  fragtally::LogSession* log = session_.log();
  if (!log || stopped_ || !log->FirstReadDone() || log->Following() == follow) return;
  log->SetFollowing(follow);
  // Turned off, the waiting last line is booked now, not after a while.
  bookLastLine_ = !follow;
  if (!stepQueued_) Step();
}

void LogReading::Step() {
  stepQueued_ = false;
  fragtally::LogSession* log = session_.log();
  if (!log || stopped_) return;
  const bool firstRead = !log->FirstReadDone();
  const int64_t games = log->GameCount();
  const fragtally::LogSession::Step step =
      log->Advance(fragtally::LogSession::Clock::now() + (firstRead ? kFirstReadStep : kLaterStep));

  if (firstRead) {
    if (log->FirstReadDone()) {
      file_ = FileState();
      changing_ = false;
      emit firstReadDone();
    } else {
      emit progressed(log->Fraction());
    }
  } else if (const FileStamp now = FileState();
             now != file_ || log->GameCount() != games || bookLastLine_ || changing_) {
    // The file changed (or its last line was booked): what it added may
    // change the games shown, in this step and in those that read on.
    file_ = now;
    bookLastLine_ = false;
    changing_ = step == fragtally::LogSession::Step::Working;
    emit grown(games);
  }
  if (stopped_) return;
  if (log->FirstReadDone() && log->Problem()) {
    Watch(false);
    if (!firstRead) emit failed();
    return;
  }
  switch (step) {
    case fragtally::LogSession::Step::Working:
      stepQueued_ = true;
      QTimer::singleShot(0, this, &LogReading::Step);
      break;
    case fragtally::LogSession::Step::Waiting:
      Watch(true);
      break;
    case fragtally::LogSession::Step::Finished:
      Watch(false);
      break;
  }
}

LogReading::FileStamp LogReading::FileState() const {
  const QFileInfo file(QString::fromStdString(session_.LogPath()));
  return {file.size(), file.lastModified(), file.fileTime(QFileDevice::FileMetadataChangeTime)};
}

void LogReading::Watch(bool watch) {
  if (!watch) {
    watcher_.reset();
    pollTimer_.reset();
    return;
  }
  const QString path = QString::fromStdString(session_.LogPath());
  if (!watcher_) {
    // The watcher tells at once where it can; the timer looks every second
    // anyway, since network shares send no events.
    watcher_ = std::make_unique<QFileSystemWatcher>();
    connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this, [this] {
      if (!stepQueued_) Step();
    });
    pollTimer_ = std::make_unique<QTimer>();
    pollTimer_->setInterval(kPollIntervalMs);
    connect(pollTimer_.get(), &QTimer::timeout, this, [this] {
      if (!stepQueued_) Step();
    });
    pollTimer_->start();
  }
  // A log replaced by a new file drops out of the watcher; watch the new one.
  if (!watcher_->files().contains(path)) watcher_->addPath(path);
}
