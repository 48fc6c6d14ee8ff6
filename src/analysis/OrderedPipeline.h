#pragma once

// Jobs run side by side on worker threads, their results taken in the order
// the jobs were handed over: the shape of every parallel step that must
// come out as if it ran in one thread (chunks of a log merged in log
// order, games formatted and written in game order). The caller decides
// how many jobs it keeps in flight, which bounds the memory their results
// hold; the pipeline itself never blocks a Submit.

#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace fragtally {

template <typename Result>
class OrderedPipeline {
 public:
  using Clock = std::chrono::steady_clock;
  using Job = std::function<Result()>;

  // threads: workers, started with the first job; at least one.
  explicit OrderedPipeline(unsigned threads) : threads_(threads > 0 ? threads : 1) {}

  // Waits for the jobs the workers have in hand; jobs not started are dropped.
  ~OrderedPipeline() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  void Submit(Job job) {
    std::lock_guard lock(mutex_);
    if (workers_.empty()) {
      workers_.reserve(threads_);
      for (unsigned t = 0; t < threads_; ++t) workers_.emplace_back([this] { Work(); });
    }
    jobs_.push_back(Entry{std::move(job), std::nullopt, nullptr, false});
    changed_.notify_all();
  }

  // Jobs handed over whose results were not taken yet.
  size_t Pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }

  // The oldest job's result once it is done, waiting for it until the
  // deadline at most; nothing when it is not done by then, or when no job
  // is pending. A job that threw throws here, in its turn.
  std::optional<Result> TakeOldest(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (jobs_.empty()) return std::nullopt;
    const auto done = [this] { return jobs_.front().done; };
    if (deadline == Clock::time_point::max()) {
      changed_.wait(lock, done);
    } else if (!changed_.wait_until(lock, deadline, done)) {
      return std::nullopt;
    }
    Entry entry = std::move(jobs_.front());
    jobs_.pop_front();
    ++first_;
    lock.unlock();
    if (entry.error) std::rethrow_exception(entry.error);
    assert(entry.result.has_value());
    return std::move(entry.result);
  }

  // The same, waiting as long as it takes.
  std::optional<Result> TakeOldest() { return TakeOldest(Clock::time_point::max()); }

 private:
  struct Entry {
    Job job;
    std::optional<Result> result;
    std::exception_ptr error;
    bool done = false;
  };

  void Work() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return stop_ || next_ < first_ + jobs_.size(); });
      if (stop_) return;
      Entry& entry = jobs_[next_ - first_];  // a deque keeps its elements in place
      ++next_;
      Job job = std::move(entry.job);
      lock.unlock();
      std::optional<Result> result;
      std::exception_ptr error;
      try {
        result.emplace(job());
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      entry.result = std::move(result);
      entry.error = error;
      entry.done = true;
      changed_.notify_all();
    }
  }

  const unsigned threads_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> jobs_;  // handed over and not yet taken, oldest first
  size_t first_ = 0;        // number of jobs_.front() since the start
  size_t next_ = 0;         // number of the next job for a worker
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace fragtally
