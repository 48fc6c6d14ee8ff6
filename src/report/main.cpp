// fragtally-report: the results of every game of a server log, as text, a
// one-line-per-game list, or JSON.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "Report.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

// Standard output through one large buffer: a report of a big log is
// millions of short writes.
class FdBuffer : public std::streambuf {
 public:
  explicit FdBuffer(int fd) : fd_(fd), buffer_(1 << 20) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  ~FdBuffer() override { sync(); }
  // The errno of the first write that failed, or 0.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const char* p = pbase();
    while (p < pptr() && error_ == 0 && !abandoned_) {
      if (stopRequested != 0 && !WritableSoon()) {
        abandoned_ = true;
        break;
      }
      // After a stop, pieces a pipe with room takes without blocking.
      const size_t size = static_cast<size_t>(pptr() - p);
      ssize_t n = ::write(fd_, p, stopRequested != 0 ? std::min<size_t>(size, PIPE_BUF) : size);
      if (n < 0) {
        if (errno != EINTR) error_ = errno;
      } else {
        p += n;
      }
      // A write cut short by Ctrl+C or SIGTERM: the reader does not take
      // the output, and waiting on it would not stop. What is left goes.
      if (p < pptr() && stopRequested != 0) abandoned_ = true;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0 && !abandoned_;
  }

  // Once a stop is asked for, no signal is left to wake a write that
  // blocks: a reader that takes nothing for a moment is not waited for.
  bool WritableSoon() const {
    pollfd ready{fd_, POLLOUT, 0};
    return ::poll(&ready, 1, 200) > 0 && (ready.revents & POLLOUT) != 0;
  }

  int fd_;
  int error_ = 0;
  bool abandoned_ = false;
  std::vector<char> buffer_;
};

void RequestStop(int) { stopRequested = 1; }

// A followed log is watched until Ctrl+C or SIGTERM; either ends the report
// after the game being written, so no line is left half-written. Without
// SA_RESTART the signal also wakes a read from a quiet pipe, an open of a
// FIFO that has no writer yet and a write to a reader that does not read.
void StopOnSignals() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Follows(const std::vector<std::string>& args) {
  const auto end = std::find(args.begin(), args.end(), "--");
  return std::find(args.begin(), end, "--follow") != end;
}

}  // namespace

int main(int argc, char** argv) {
  // The window writes decimals with the user's separator; so does the report.
  std::setlocale(LC_ALL, "");
  const char* point = std::localeconv()->decimal_point;
  const char separator = point && point[0] ? point[0] : '.';

  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  FdBuffer buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  if (Follows(args)) StopOnSignals();
  // A write that failed ends the report at once: a followed log would
  // otherwise be read on for nothing, for as long as it grows.
  int status = fragtally::report::RunReport(args, out, std::cerr, separator,
                                            [&buffer] { return stopRequested != 0 || buffer.error() != 0; });
  out.flush();
  if (buffer.error() != 0) {
    std::cerr << "fragtally-report: cannot write the output: " << std::strerror(buffer.error()) << '\n';
    return status == 0 ? 1 : status;
  }
  return status;
}
