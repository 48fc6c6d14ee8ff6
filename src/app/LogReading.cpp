#include "LogReading.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QTimer>

#include <string_view>

#include "FirstRead.h"
#include "LogFile.h"
#include "ReadProgress.h"
#include "Session.h"

namespace {

// A followed log is looked at this often even without a watcher's word.
constexpr int kPollIntervalMs = 1000;

}  // namespace

LogReading::LogReading(Session& session) : QObject(&session), session_(session) {}

LogReading::~LogReading() = default;

void LogReading::Start(bool tallyKills) {
  fragtally::LogFile* file = session_.file();
  if (!file || firstRead_) return;
  firstRead_ = std::make_unique<FirstRead>(*file, session_.MutableTables(), tallyKills);
  connect(firstRead_.get(), &FirstRead::progressed, this, &LogReading::progressed);
  connect(firstRead_.get(), &FirstRead::finished, this, [this] {
    session_.SetPass(firstRead_->TakePass());
    bytesRead_ = session_.pass() ? session_.pass()->BytesFed() : 0;
    // Dropped once this signal is handled: it is the sender.
    firstRead_.release()->deleteLater();
    emit firstReadDone();
  });
  firstRead_->Start();
}

int64_t LogReading::BytesRead() const { return firstRead_ ? firstRead_->Position() : bytesRead_; }

bool LogReading::Following() const { return watcher_ != nullptr; }

void LogReading::SetFollowing(bool follow) {
  fragtally::LogFile* file = session_.file();
  if (!file || firstRead_) return;
  follow = follow && file->IsRegularFile() && file->state() == fragtally::LogFile::State::End;
  if (!follow) {
    watcher_.reset();
    pollTimer_.reset();
    // Without following, the log is what the file holds now, last line
    // included.
    if (session_.pass() && !session_.PassFinished()) {
      const int64_t games = session_.GameCount();
      session_.FinishPass();
      emit grown(games);
    }
    return;
  }
  if (watcher_) return;
  file->SetFollowing(true);
  // The watcher tells at once where it can; the timer looks every second
  // anyway, since network shares send no events.
  watcher_ = std::make_unique<QFileSystemWatcher>();
  watcher_->addPath(QString::fromStdString(session_.LogPath()));
  connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this, &LogReading::Poll);
  pollTimer_ = std::make_unique<QTimer>();
  pollTimer_->setInterval(kPollIntervalMs);
  connect(pollTimer_.get(), &QTimer::timeout, this, &LogReading::Poll);
  pollTimer_->start();
}

void LogReading::Poll() {
  fragtally::LogFile* file = session_.file();
  if (!watcher_ || !file || !session_.pass()) return;
  // A log replaced by a new file drops out of the watcher; watch the new one.
  const QString path = QString::fromStdString(session_.LogPath());
  if (!watcher_->files().contains(path)) watcher_->addPath(path);

  if (file->state() == fragtally::LogFile::State::End) {
    const fragtally::LogFile::PollResult polled = file->Poll();
    if (polled != fragtally::LogFile::PollResult::Grown && polled != fragtally::LogFile::PollResult::Restarted) return;
  }
  const int64_t games = session_.GameCount();
  // A few milliseconds of reading at a time, so a big addition never holds
  // the window; the rest follows at once after the window's events.
  QElapsedTimer reading;
  reading.start();
  while (file->state() == fragtally::LogFile::State::Reading && reading.elapsed() < ReadProgress::kIntervalMs) {
    const std::string_view piece = file->Read();
    if (!piece.empty()) session_.pass()->Feed(piece);
  }
  emit grown(games);

  switch (file->state()) {
    case fragtally::LogFile::State::Reading:
      QTimer::singleShot(0, this, &LogReading::Poll);
      break;
    case fragtally::LogFile::State::End:
      break;
    default:
      // Damaged or failed: nothing more can be read from this stream.
      watcher_.reset();
      pollTimer_.reset();
      emit failed();
      break;
  }
}

void LogReading::TallyInBackground() { QTimer::singleShot(0, this, &LogReading::TallySlice); }

void LogReading::TallySlice() {
  LateTallies* late = session_.lateTallies();
  if (!late) return;
  // A slice at a time, so the window keeps its pace.
  QElapsedTimer slice;
  slice.start();
  while (slice.elapsed() < ReadProgress::kIntervalMs / 2) {
    if (!late->TallyNext(session_.MutableTables())) return;
  }
  QTimer::singleShot(0, this, &LogReading::TallySlice);
}
