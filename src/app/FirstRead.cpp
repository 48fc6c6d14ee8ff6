#include "FirstRead.h"

#include <algorithm>

#include "ParallelAnalyzer.h"
#include "ReadProgress.h"

namespace {

// The log is read this much at a time between looks at the stop flag.
constexpr size_t kReadSize = size_t{1} << 20;

}  // namespace

FirstRead::FirstRead(fragtally::LogFile& file, fragtally::GameTables& tables, bool tallyKills, QObject* parent)
    : QObject(parent), file_(file), tables_(tables), tallyKills_(tallyKills) {
  ticks_.setInterval(static_cast<int>(ReadProgress::kIntervalMs));
  connect(&ticks_, &QTimer::timeout, this, &FirstRead::Check);
}

FirstRead::~FirstRead() { Stop(); }

void FirstRead::Start() {
  QTimer::singleShot(0, this, [this] {
    thread_ = std::thread([this] { Run(); });
    ticks_.start();
  });
}

void FirstRead::Stop() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

void FirstRead::Check() {
  if (!thread_.joinable()) return;
  if (!done_.load(std::memory_order_acquire)) {
    emit progressed(Position());
    return;
  }
  ticks_.stop();
  thread_.join();
  emit finished();
}

void FirstRead::Run() {
  // Every core analyses a part of the log while this thread reads the
  // next. The pass that comes back goes on with the log if it is followed
  // as it grows.
  fragtally::ParallelAnalyzer parallel(tables_, fragtally::AnalyzerOptions{.tallyKills = tallyKills_});
  pass_ = parallel.AnalyzeAndContinue([this](char* buffer, size_t size) -> size_t {
    while (file_.state() == fragtally::LogFile::State::Reading && !stop_.load(std::memory_order_relaxed)) {
      const size_t n = file_.ReadInto(buffer, std::min(size, kReadSize));
      position_.store(file_.FilePosition(), std::memory_order_relaxed);
      if (n > 0) return n;
    }
    return 0;
  });
  done_.store(true, std::memory_order_release);
  // Wakes the window's thread at once rather than at its next look; a
  // FirstRead dropped meanwhile waits for this thread first, and its posted
  // events go with it.
  QMetaObject::invokeMethod(this, &FirstRead::Check, Qt::QueuedConnection);
}
