#pragma once

// Drives the core's session over a window's log from the window's event
// loop, without ever holding it up: one bounded step (Advance to a
// deadline) at a time, the next queued behind the window's events while
// there is work, and, while the log is followed and all of it is read, a
// step whenever the file is seen to change (a watcher, and a timer for
// network shares, which send no events). Owned by the session, as the
// context of every step, so dropping the session ends them.

#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <memory>

class QFileSystemWatcher;
class QTimer;
class Session;

class LogReading : public QObject {
  Q_OBJECT

 public:
  explicit LogReading(Session& session);
  ~LogReading() override;

  // Starts with the first read of the session's opened log, on the next
  // turn of the event loop, so whatever is queued before (a restart, a
  // close) comes first.
  void Start();
  // Stops the reading where it is; nothing more is read or tallied.
  void Stop();
  bool FirstReadRunning() const;

  // After the first read: whether to look for what the log adds. Turned
  // off, the last line counts as it is, at once.
  void SetFollowing(bool follow);

 signals:
  void progressed(double fraction);
  void firstReadDone();
  // Lines were booked after the first read (following, or the last line
  // when following stopped); gamesBefore is the count of games before them.
  void grown(int64_t gamesBefore);
  // Reading the followed log met a change or damage it cannot go on from.
  void failed();

 private:
  // One bounded step, and the next one scheduled as the step says.
  void Step();
  void Watch(bool watch);
  // What the file system says of the log: size and times. A change means
  // the log may have something new for the games shown.
  struct FileStamp {
    int64_t size = -1;
    QDateTime modified, changed;
    bool operator==(const FileStamp&) const = default;
  };
  FileStamp FileState() const;

  Session& session_;
  bool started_ = false;
  bool stopped_ = false;
  bool stepQueued_ = false;
  bool bookLastLine_ = false;
  bool changing_ = false;
  FileStamp file_;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  std::unique_ptr<QTimer> pollTimer_;
};
