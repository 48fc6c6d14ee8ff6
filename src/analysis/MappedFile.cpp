/*
 * Gives a whole file as one read-only byte span: a non-empty regular file is memory-mapped, and
 * anything else is read whole into the owned buffer_, with data_ and size_ pointing at whichever
 * holds the bytes. Reset undoes either state and runs before each Open, each move-assignment and
 * on destruction, so mapped_ tells whether munmap is owed.
 */
#include "MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace fragtally {

// The members start at their defaults, so the Reset inside the assignment has nothing to free.
MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
    buffer_ = std::move(other.buffer_);
    if (!mapped_ && !buffer_.empty()) data_ = buffer_.data();
  }
  return *this;
}

MappedFile::~MappedFile() { Reset(); }

void MappedFile::Reset() {
  if (mapped_) munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
  buffer_.clear();
}

bool MappedFile::Open(const std::string& path, std::string& error) {
  Reset();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    ::close(fd);
    return false;
  }
  // Zero-length files are excluded because mmap rejects a length of zero.
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      // Only a hint for the kernel; its result is ignored.
      madvise(p, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL);
      data_ = static_cast<const char*>(p);
      size_ = static_cast<size_t>(st.st_size);
      mapped_ = true;
      ::close(fd);
      return true;
    }
  }
  // Not mappable (a pipe, an empty or special file): read it whole.
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      ::close(fd);
      // A failed read keeps no partial bytes, leaving the object empty as after Reset.
      buffer_.clear();
      return false;
    }
    if (got == 0) break;
    buffer_.insert(buffer_.end(), chunk, chunk + got);
  }
  ::close(fd);
  data_ = buffer_.data();
  size_ = buffer_.size();
  return true;
}

}  // namespace fragtally
