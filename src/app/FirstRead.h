#pragma once

// The first read of a log, on a thread of its own: the whole log through
// the parallel pass, while the window's thread stays in its event loop and
// only looks at how far the read has come. Dropping a FirstRead stops the
// read at its next piece and waits for it (a few milliseconds), so the
// tables it filled can be dropped with it.

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "GameTables.h"
#include "LogAnalyzer.h"
#include "LogFile.h"

class FirstRead : public QObject {
  Q_OBJECT

 public:
  // file and tables belong to the caller and are used by the read's thread
  // alone until finished() (or until the FirstRead is dropped).
  FirstRead(fragtally::LogFile& file, fragtally::GameTables& tables, bool tallyKills, QObject* parent = nullptr);
  ~FirstRead() override;

  // Starts on the next turn of the event loop, so whatever is queued before
  // (a restart, a close) comes first.
  void Start();

  // The file position read so far (compressed bytes for a gzip log).
  int64_t Position() const { return position_.load(std::memory_order_relaxed); }
  // After finished(): the pass, which goes on with the log as it grows.
  std::unique_ptr<fragtally::LogAnalyzer> TakePass() { return std::move(pass_); }

 signals:
  // Now and then while the read runs.
  void progressed(int64_t position);
  void finished();

 private:
  void Run();
  void Stop();
  // On the window's thread: the progress, or the end of the read.
  void Check();

  fragtally::LogFile& file_;
  fragtally::GameTables& tables_;
  const bool tallyKills_;
  std::unique_ptr<fragtally::LogAnalyzer> pass_;
  std::atomic<int64_t> position_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  QTimer ticks_;
  std::thread thread_;
};
