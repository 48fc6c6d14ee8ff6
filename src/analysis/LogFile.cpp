#include "LogFile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

namespace fragtally {

namespace {

// Large enough that the system calls cost nothing next to the analysis,
// small enough to stay in the processor's caches.
constexpr size_t kBufferSize = 1 << 20;

bool IsGzip(const char* bytes, size_t size) {
  return size >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f && static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// Mapped files that may be cut short while they are read. When a page of
// one lies past the file's new end, touching it raises SIGBUS; the handler
// puts a page of zeros there, so the touch is made again and reads zeros,
// and records the lowest such page, which Intact() looks at. Faults
// anywhere else go to the handler there was before, or end the program as
// they would have. The table is fixed and lock-free, as a signal handler
// needs.
struct GuardedMapping {
  std::atomic<bool> taken{false};
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};  // 0 while the entry is being set up
  std::atomic<uintptr_t> fault{UINTPTR_MAX};
};
constexpr size_t kGuardedMappings = 64;
std::array<GuardedMapping, kGuardedMappings> guardedMappings;
struct sigaction busErrorBefore {};
uintptr_t guardedPageSize = 4096;

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (GuardedMapping& g : guardedMappings) {
    const uintptr_t end = g.end.load(std::memory_order_acquire);
    if (at >= end || at < g.begin.load(std::memory_order_acquire)) continue;
    const uintptr_t page = at & ~(guardedPageSize - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), guardedPageSize, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    uintptr_t lowest = g.fault.load(std::memory_order_relaxed);
    while (page < lowest && !g.fault.compare_exchange_weak(lowest, page)) {
    }
    return;
  }
  if ((busErrorBefore.sa_flags & SA_SIGINFO) != 0 && busErrorBefore.sa_sigaction != nullptr) {
    busErrorBefore.sa_sigaction(signal, info, context);
  } else if (busErrorBefore.sa_handler != SIG_DFL && busErrorBefore.sa_handler != SIG_IGN) {
    busErrorBefore.sa_handler(signal);
  } else {
    // The fault happens again on return, and ends the program as it would have.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGBUS, &fallback, nullptr);
  }
}

// An entry for the mapping, the handler installed; -1 when none is free.
int GuardMapping(const char* begin, size_t size) {
  static std::once_flag installed;
  static bool guarding = false;
  std::call_once(installed, [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) guardedPageSize = static_cast<uintptr_t>(page);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    guarding = ::sigaction(SIGBUS, &action, &busErrorBefore) == 0;
  });
  if (!guarding) return -1;
  for (size_t i = 0; i < guardedMappings.size(); ++i) {
    GuardedMapping& g = guardedMappings[i];
    if (g.taken.exchange(true, std::memory_order_acq_rel)) continue;
    g.fault.store(UINTPTR_MAX, std::memory_order_relaxed);
    g.begin.store(reinterpret_cast<uintptr_t>(begin), std::memory_order_relaxed);
    g.end.store(reinterpret_cast<uintptr_t>(begin) + size, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void UnguardMapping(int entry) {
  GuardedMapping& g = guardedMappings[static_cast<size_t>(entry)];
  g.end.store(0, std::memory_order_release);
  g.begin.store(0, std::memory_order_relaxed);
  g.taken.store(false, std::memory_order_release);
}

// The lowest page of the mapping that was replaced by zeros, or UINTPTR_MAX.
uintptr_t GuardedFault(int entry) {
  return guardedMappings[static_cast<size_t>(entry)].fault.load(std::memory_order_acquire);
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
  bool midStream = false;    // a member has begun and not yet ended
  bool memberEnded = false;  // at least one member is complete
  bool padding = false;      // zero bytes came after a member: nothing else may
};

LogFile::LogFile() : input_(kBufferSize), output_(kBufferSize + kReadAlignment) {}

LogFile::~LogFile() { Close(); }

void LogFile::Close() {
  Unmap();
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ownsFd_ = false;
}

bool LogFile::Open(const std::string& path, std::string& error, bool regularOnly) {
  Close();
  path_ = path;
  regularOnly_ = regularOnly;
  return Reopen(error);
}

bool LogFile::Reopen(std::string& error) {
  // The file in hand stays until the new one is known to be readable: a
  // followed log whose new file cannot be read yet is looked at again.
  int fd = STDIN_FILENO;
  bool owns = false;
  if (path_ != "-") {
    // Not retried after a signal: opening a FIFO waits for a writer, and a
    // signal there means the program is asked to stop.
    fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly_ ? O_NONBLOCK : 0));
    if (fd < 0) {
      error = std::strerror(errno);
      return false;
    }
    owns = true;
  }
  auto refuse = [&](std::string why) {
    error = std::move(why);
    if (owns) ::close(fd);
    return false;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return refuse(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return refuse(std::strerror(EISDIR));
  if (regularOnly_) {
    if (!S_ISREG(st.st_mode)) return refuse("not a regular file (a pipe or a device)");
    // Reads of a regular file never wait anyway; the flag goes so that the
    // descriptor is an ordinary one for whoever duplicates it.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  Close();
  fd_ = fd;
  ownsFd_ = owns;
  regular_ = S_ISREG(st.st_mode);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  fileSize_ = regular_ ? static_cast<int64_t>(st.st_size) : 0;
  largestSize_ = fileSize_;
  filePosition_ = 0;
  started_ = false;
  compressed_ = false;
  inputBegin_ = inputEnd_ = 0;
  if (inflater_) ResetInflater();
  state_ = State::Reading;
  problem_.clear();
  return true;
}

void LogFile::Stop(State state, std::string problem) {
  state_ = state;
  problem_ = std::move(problem);
}

ssize_t LogFile::ReadRaw(char* buffer, size_t size) {
  while (true) {
    const ssize_t n = readCall_ ? readCall_(fd_, buffer, size) : ::read(fd_, buffer, size);
    if (n >= 0) {
      filePosition_ += n;
      if (afterRead_) afterRead_();
      return n;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) return n;
    // Non-blocking standard input (the shell or the program before us in
    // the pipe set it so) has no bytes yet: wait for them. A signal ends
    // the wait as it ends a read.
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, -1) < 0) return -1;
  }
}

bool LogFile::ReadGave(ssize_t n) {
  if (n < 0) {
    if (errno != EINTR) Stop(State::Failed, std::strerror(errno));
    return false;  // a signal: the caller may look at its own flags and read again
  }
  if (!StillTheSameFile()) {
    // The bytes just read may already be the new file's: keep only what came before.
    inputBegin_ = inputEnd_ = 0;
    if (following_) {
      state_ = State::End;  // Poll() starts over with the new file
    } else {
      Stop(State::Changed, "the file changed while it was read");
    }
    return false;
  }
  if (n == 0) {
    state_ = State::End;
    return false;
  }
  return true;
}

bool LogFile::StillTheSameFile() {
  if (!regular_) return true;
  struct stat open {};
  if (::fstat(fd_, &open) != 0) return false;
  const auto size = static_cast<int64_t>(open.st_size);
  if (size < filePosition_) return false;
  if (!following_) {
    // Cut short ahead of the position: the bytes that were there are gone,
    // and reading on to the new end would pass a part for the whole.
    if (size < largestSize_) return false;
    largestSize_ = size;
  }
  // A followed log that was replaced is read to its end before Poll()
  // moves on to the new file; standard input has no path to look at.
  if (following_ || path_ == "-") return true;
  struct stat named {};
  if (::stat(path_.c_str(), &named) != 0) {
    // Deleted or renamed away, with nothing in its place: the open file
    // is intact and is read to its end.
    return errno == ENOENT || errno == ENOTDIR;
  }
  return named.st_dev == device_ && named.st_ino == inode_;
}

std::string_view LogFile::Read() {
  char* const into = output_.data() + ReadOffset(filePosition_, output_.data());
  const size_t n = ReadInto(into, static_cast<size_t>(output_.data() + output_.size() - into));
  return {into, n};
}

size_t LogFile::ReadInto(char* buffer, size_t size) {
  if (state_ != State::Reading || size == 0) return 0;
  if (mappedUsed_ < mappedSize_) {
    const std::string_view from(mapped_ + mappedUsed_, std::min(size, mappedSize_ - mappedUsed_));
    std::memcpy(buffer, from.data(), from.size());
    Consume(from.size());
    return Intact(from) ? from.size() : 0;
  }
  if (compressed_) return Inflate(buffer, size);
  if (inputBegin_ < inputEnd_) {
    // Bytes held back while deciding whether the stream is gzip.
    const size_t n = std::min(size, inputEnd_ - inputBegin_);
    std::memcpy(buffer, input_.data() + inputBegin_, n);
    inputBegin_ += n;
    return n;
  }
  if (!started_) return Start(buffer, size);
  // Plain text goes straight into the caller's buffer.
  const ssize_t n = ReadRaw(buffer, size);
  return ReadGave(n) ? static_cast<size_t>(n) : 0;
}

size_t LogFile::Start(char* buffer, size_t size) {
  // The first bytes decide whether the stream is gzip; they are held in
  // the input buffer until that is known.
  const ssize_t n = ReadRaw(input_.data(), input_.size());
  if (!ReadGave(n)) return 0;
  inputBegin_ = 0;
  inputEnd_ = static_cast<size_t>(n);
  if (n == 1 && !regular_) {
    // A pipe may hand out a single byte first; the magic needs two.
    const ssize_t more = ReadRaw(input_.data() + 1, input_.size() - 1);
    if (more > 0) inputEnd_ += static_cast<size_t>(more);
  }
  started_ = true;
  compressed_ = IsGzip(input_.data(), inputEnd_);
  if (compressed_) {
    if (!inflater_) inflater_ = std::make_unique<Inflater>();
    ResetInflater();
    if (!inflater_->ok) {
      Stop(State::Failed, "cannot start the gzip decompressor");
      return 0;
    }
    return Inflate(buffer, size);
  }
  return ReadInto(buffer, size);
}

size_t LogFile::Inflate(char* buffer, size_t size) {
  z_stream& z = inflater_->stream;
  // zlib counts in 32 bits.
  size = std::min<size_t>(size, std::numeric_limits<uInt>::max());
  z.next_out = reinterpret_cast<Bytef*>(buffer);
  z.avail_out = static_cast<uInt>(size);
  while (z.avail_out > 0) {
    if (inputBegin_ == inputEnd_) {
      const ssize_t n = ReadRaw(input_.data(), input_.size());
      if (n == 0 && inflater_->midStream && !following_ && StillTheSameFile()) {
        Stop(State::Damaged, "the compressed data ends too early");
        break;
      }
      if (!ReadGave(n)) break;
      inputBegin_ = 0;
      inputEnd_ = static_cast<size_t>(n);
    }
    if (!inflater_->midStream && inflater_->memberEnded) {
      // Between members: zero bytes pad the stream to its end (as a tape or
      // a preallocated file leaves it, and as gzip accepts); after them,
      // anything else is damage.
      while (inputBegin_ < inputEnd_ && input_[inputBegin_] == '\0') {
        ++inputBegin_;
        inflater_->padding = true;
      }
      if (inputBegin_ == inputEnd_) continue;
      if (inflater_->padding) {
        Stop(State::Damaged, "the compressed data is damaged");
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
      inflater_->memberEnded = true;
    } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
      Stop(State::Damaged, "the compressed data is damaged");
      break;
    }
  }
  return size - z.avail_out;
}

void LogFile::ResetInflater() {
  inflater_->Reset();
  inflater_->memberEnded = false;
  inflater_->padding = false;
}

bool LogFile::Map() {
  if (mapped_ != nullptr || started_ || !regular_ || fd_ < 0 || state_ != State::Reading || readCall_) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_size <= 0) return false;
  const auto size = static_cast<size_t>(st.st_size);
  void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_, 0);
  if (at == MAP_FAILED) return false;
  const auto* bytes = static_cast<const char*>(at);
  const int guard = GuardMapping(bytes, size);
  if (guard < 0 || IsGzip(bytes, std::min<size_t>(size, 2)) || ::lseek(fd_, st.st_size, SEEK_SET) != st.st_size) {
    if (guard >= 0) UnguardMapping(guard);
    ::munmap(at, size);
    return false;
  }
  mapped_ = bytes;
  mappedSize_ = size;
  mappedUsed_ = 0;
  mappedReleased_ = 0;
  guard_ = guard;
  started_ = true;  // plain text: reading goes on with read() after the mapping
  largestSize_ = std::max(largestSize_, static_cast<int64_t>(size));
  return true;
}

std::string_view LogFile::InPlace() const {
  if (state_ != State::Reading) return {};
  return {mapped_ + mappedUsed_, mappedSize_ - mappedUsed_};
}

void LogFile::Consume(size_t n) {
  n = std::min(n, mappedSize_ - mappedUsed_);
#ifdef MADV_POPULATE_READ
  // Consumed bytes are looked at next: their pages are mapped in one call
  // rather than a fault at a time. Pages that are gone are left to fault.
  const uintptr_t first = reinterpret_cast<uintptr_t>(mapped_ + mappedUsed_) & ~(guardedPageSize - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(mapped_ + mappedUsed_ + n);
  if (n > 0) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_READ);
#endif
  mappedUsed_ += n;
  filePosition_ = static_cast<int64_t>(mappedUsed_);
  if (afterRead_) afterRead_();
}

bool LogFile::Intact(std::string_view bytes) {
  // Bytes looked at before the end was read are as good after it.
  if (mapped_ == nullptr || (state_ != State::Reading && state_ != State::End)) return false;
  const auto end = reinterpret_cast<uintptr_t>(bytes.data() + bytes.size());
  if (GuardedFault(guard_) < end || !StillTheSameFile()) {
    Stop(State::Changed, "the file changed while it was read");
    mappedUsed_ = mappedSize_;
    return false;
  }
  return true;
}

void LogFile::Release(std::string_view bytes) {
  if (mapped_ == nullptr) return;
  // In steps of several mebibytes: each call makes every processor that
  // runs a thread of ours forget the pages. Whole pages only: the last one
  // holds bytes of the piece after.
  constexpr size_t kReleaseStep = size_t{16} << 20;
  const auto upTo = static_cast<size_t>(bytes.data() + bytes.size() - mapped_) & ~(guardedPageSize - 1);
  if (upTo < mappedReleased_ + kReleaseStep) return;
  ::madvise(const_cast<char*>(mapped_) + mappedReleased_, upTo - mappedReleased_, MADV_DONTNEED);
  mappedReleased_ = upTo;
}

void LogFile::Unmap() {
  if (mapped_ == nullptr) return;
  UnguardMapping(guard_);
  ::munmap(const_cast<char*>(mapped_), mappedSize_);
  mapped_ = nullptr;
  mappedSize_ = mappedUsed_ = 0;
  guard_ = -1;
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
