// fragtally-report: the results of every game of a server log, as text, a
// one-line-per-game list, or JSON.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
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

// Standard output through one large buffer: a report of a big log is
// millions of short writes.
class FdBuffer : public std::streambuf {
 public:
  explicit FdBuffer(int fd) : fd_(fd), buffer_(1 << 20) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  ~FdBuffer() override { sync(); }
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
    while (p < pptr() && error_ == 0) {
      ssize_t n = ::write(fd_, p, static_cast<size_t>(pptr() - p));
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
      } else {
        p += n;
      }
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
  }

  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

// A followed log is watched until Ctrl+C or SIGTERM; either ends the report
// after the game being written, so no line is left half-written. Without
// SA_RESTART the signal also wakes a read from a quiet pipe.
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
  int status = fragtally::report::RunReport(args, out, std::cerr, separator, [] { return stopRequested != 0; });
  out.flush();
  if (buffer.error() != 0) {
    std::cerr << "fragtally-report: cannot write the output: " << std::strerror(buffer.error()) << '\n';
    return status == 0 ? 1 : status;
  }
  return status;
}
