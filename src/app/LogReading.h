#pragma once

// Reading a session's log for the window, without ever holding up the
// window's event loop: the first read on a thread of its own (FirstRead),
// then, while the log is followed, what it adds, a few milliseconds at a
// time, and the kills left for later, a slice at a time between the
// window's events. Every deferred step takes the session as its context,
// so dropping the session ends them.

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class FirstRead;
class QFileSystemWatcher;
class QTimer;
class Session;

class LogReading : public QObject {
  Q_OBJECT

 public:
  explicit LogReading(Session& session);
  ~LogReading() override;

  // Starts the first read of the session's opened log; tallyKills false
  // leaves a plain log's kills to TallyGame and the background.
  void Start(bool tallyKills);
  bool FirstReadRunning() const { return firstRead_ != nullptr; }
  // How much of its log the first read read, so far or in all.
  int64_t BytesRead() const;

  // After the first read: whether to look for what the log adds. Turned
  // off, the last line counts as it is.
  void SetFollowing(bool follow);
  bool Following() const;
  // Tallies the games that wait, a slice at a time between the window's
  // events.
  void TallyInBackground();

 signals:
  void progressed(int64_t position);
  void firstReadDone();
  // Lines were added while following (or the last line was booked when
  // following stopped); gamesBefore is the count of games before them.
  void grown(int64_t gamesBefore);
  // Reading the followed log met a change or damage it cannot go on from.
  void failed();

 private:
  void Poll();
  void TallySlice();

  Session& session_;
  std::unique_ptr<FirstRead> firstRead_;
  int64_t bytesRead_ = 0;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  std::unique_ptr<QTimer> pollTimer_;
};
