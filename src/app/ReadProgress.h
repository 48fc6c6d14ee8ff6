#pragma once

// How far the reading of a log has come, for the window. The window gets
// its events and a new percentage about 60 times a second: on every piece
// of the log it would make a big log many times slower.

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

class ReadProgress {
 public:
  // The window repaints and takes input this often during a pass.
  static constexpr qint64 kIntervalMs = 16;

  // fileSize: the log's size, or 0 where there is none to share (a pipe).
  explicit ReadProgress(int64_t fileSize) : size_(fileSize) {}

  // Whether the window is due its events again; always before the first time.
  bool Due() const { return !since_.isValid() || since_.elapsed() >= kIntervalMs; }
  // The share of the log before position, as the window writes it ("42%").
  // Something is always left to read while it is shown, so it never claims
  // 100%, which rounding would make of 99.7%.
  QString Percent(int64_t position) const;
  // The window has had its events.
  void Given() { since_.start(); }

 private:
  int64_t size_;
  QElapsedTimer since_;
};
