#include "LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace fragtally {

namespace {

// Large enough that the system calls cost nothing next to the analysis,
// small enough to stay in the processor's caches.
constexpr size_t kBufferSize = 1 << 20;

bool IsGzip(const char* bytes, size_t size) {
  return size >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f && static_cast<unsigned char>(bytes[1]) == 0x8b;
}

}  // namespace

struct LogFile::Inflater {
  Inflater() {
    // 32 + 15: a gzip header, the largest window.
    ok = inflateInit2(&stream, 32 + MAX_WBITS) == Z_OK;
  }
  ~Inflater() {
    if (ok) inflateEnd(&stream);
  }
  void Reset() {
    inflateReset(&stream);
    midStream = false;
  }
  z_stream stream{};
  bool ok = false;
  bool midStream = false;  // a member has begun and not yet ended
};

LogFile::LogFile() : input_(kBufferSize), output_(kBufferSize) {}

LogFile::~LogFile() { Close(); }

void LogFile::Close() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ownsFd_ = false;
}

bool LogFile::Open(const std::string& path, std::string& error) {
  Close();
  path_ = path;
  return Reopen(error);
}

bool LogFile::Reopen(std::string& error) {
  Close();
  if (path_ == "-") {
    fd_ = STDIN_FILENO;
    ownsFd_ = false;
  } else {
    do {
      fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
      error = std::strerror(errno);
      return false;
    }
    ownsFd_ = true;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error = std::strerror(errno);
    Close();
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    Close();
    return false;
  }
  regular_ = S_ISREG(st.st_mode);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  fileSize_ = regular_ ? static_cast<int64_t>(st.st_size) : 0;
  filePosition_ = 0;
  started_ = false;
  compressed_ = false;
  inputBegin_ = inputEnd_ = 0;
  if (inflater_) inflater_->Reset();
  state_ = State::Reading;
  problem_.clear();
  return true;
}

void LogFile::Stop(State state, std::string problem) {
  state_ = state;
  problem_ = std::move(problem);
}

ssize_t LogFile::ReadRaw() {
  const ssize_t n = ::read(fd_, input_.data(), input_.size());
  if (n >= 0) {
    inputBegin_ = 0;
    inputEnd_ = static_cast<size_t>(n);
    filePosition_ += n;
    if (afterRead_) afterRead_();
  }
  return n;
}

bool LogFile::StillTheSameFile() {
  if (!regular_) return true;
  struct stat open {};
  if (::fstat(fd_, &open) != 0 || static_cast<int64_t>(open.st_size) < filePosition_) return false;
  // A followed log that was replaced is read to its end before Poll()
  // moves on to the new file; standard input has no path to look at.
  if (following_ || path_ == "-") return true;
  struct stat named {};
  return ::stat(path_.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_;
}

std::string_view LogFile::Read() {
  if (state_ != State::Reading) return {};
  if (compressed_) return Inflate();

  // Bytes held back while deciding whether the stream is gzip.
  if (inputBegin_ < inputEnd_) {
    const std::string_view held(input_.data() + inputBegin_, inputEnd_ - inputBegin_);
    inputBegin_ = inputEnd_;
    return held;
  }

  const ssize_t n = ReadRaw();
  if (n < 0) {
    if (errno != EINTR) Stop(State::Failed, std::strerror(errno));
    return {};  // a signal: the caller may look at its own flags and read again
  }
  if (!StillTheSameFile()) {
    // The bytes just read may already be the new file's: keep only what came before.
    inputBegin_ = inputEnd_ = 0;
    if (following_) {
      state_ = State::End;  // Poll() starts over with the new file
    } else {
      Stop(State::Changed, "the file changed while it was read");
    }
    return {};
  }
  if (n == 0) {
    state_ = State::End;
    return {};
  }
  if (!started_) {
    if (n == 1 && !regular_) {
      // A pipe may hand out a single byte first; the magic needs two.
      char first = input_[0];
      const ssize_t more = ::read(fd_, input_.data() + 1, input_.size() - 1);
      input_[0] = first;
      if (more > 0) {
        inputEnd_ += static_cast<size_t>(more);
        filePosition_ += more;
      }
    }
    started_ = true;
    compressed_ = IsGzip(input_.data(), inputEnd_);
    if (compressed_) {
      if (!inflater_) inflater_ = std::make_unique<Inflater>();
      inflater_->Reset();
      if (!inflater_->ok) {
        Stop(State::Failed, "cannot start the gzip decompressor");
        return {};
      }
      return Inflate();
    }
  }
  const std::string_view piece(input_.data(), inputEnd_);
  inputBegin_ = inputEnd_;
  return piece;
}

std::string_view LogFile::Inflate() {
  z_stream& z = inflater_->stream;
  z.next_out = reinterpret_cast<Bytef*>(output_.data());
  z.avail_out = static_cast<uInt>(output_.size());
  while (z.avail_out > 0) {
    if (inputBegin_ == inputEnd_) {
      const ssize_t n = ReadRaw();
      if (n < 0) {
        if (errno != EINTR) Stop(State::Failed, std::strerror(errno));
        break;
      }
      if (!StillTheSameFile()) {
        inputBegin_ = inputEnd_ = 0;
        if (following_) {
          state_ = State::End;
        } else {
          Stop(State::Changed, "the file changed while it was read");
        }
        break;
      }
      if (n == 0) {
        if (inflater_->midStream && !following_) {
          Stop(State::Damaged, "the compressed data ends too early");
        } else {
          state_ = State::End;
        }
        break;
      }
    }
    z.next_in = reinterpret_cast<Bytef*>(input_.data() + inputBegin_);
    z.avail_in = static_cast<uInt>(inputEnd_ - inputBegin_);
    const int ret = inflate(&z, Z_NO_FLUSH);
    inputBegin_ = inputEnd_ - z.avail_in;
    inflater_->midStream = true;
    if (ret == Z_STREAM_END) {
      // Concatenated members are one stream: the next member starts afresh.
      inflater_->Reset();
    } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
      Stop(State::Damaged, "the compressed data is damaged");
      break;
    }
  }
  const size_t produced = output_.size() - z.avail_out;
  return {output_.data(), produced};
}

LogFile::PollResult LogFile::Poll() {
  if (fd_ < 0 || (state_ != State::End && state_ != State::Reading)) return PollResult::Nothing;
  if (!regular_ || path_ == "-") return PollResult::Nothing;  // a pipe is read until it closes
  struct stat named {};
  if (::stat(path_.c_str(), &named) != 0) return PollResult::Gone;
  struct stat open {};
  if (::fstat(fd_, &open) != 0) return PollResult::Gone;
  if (named.st_dev != device_ || named.st_ino != inode_) {
    // Replaced, as a rotation does: finish the old file first.
    if (static_cast<int64_t>(open.st_size) > filePosition_) {
      state_ = State::Reading;
      return PollResult::Grown;
    }
    std::string error;
    if (!Reopen(error)) return PollResult::Gone;
    return PollResult::Restarted;
  }
  if (static_cast<int64_t>(open.st_size) < filePosition_) {
    // Truncated in place: the server writes on from the start.
    if (::lseek(fd_, 0, SEEK_SET) != 0) return PollResult::Nothing;
    filePosition_ = 0;
    fileSize_ = static_cast<int64_t>(open.st_size);
    started_ = false;
    compressed_ = false;
    inputBegin_ = inputEnd_ = 0;
    state_ = State::Reading;
    return PollResult::Restarted;
  }
  if (static_cast<int64_t>(open.st_size) > filePosition_) {
    state_ = State::Reading;
    return PollResult::Grown;
  }
  return PollResult::Nothing;
}

}  // namespace fragtally
