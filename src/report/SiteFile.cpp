/*
 * Writes a file under a uniquely named temporary name beside it, then renames it onto the target
 * on Commit. Open creates the temporary file exclusively, Write collects bytes in a buffer that is
 * flushed at 64 KiB, and Commit flushes, closes and renames. Any failure records the path and
 * reason, closes the descriptor and unlinks the temporary file; the destructor does the same for a
 * file never committed, so the target is left as it was. Write before a successful Open returns
 * false.
 */
#include "SiteFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fragtally::report {

namespace {

constexpr size_t kBufferSize = 1 << 16;

}  // namespace

SiteFile::~SiteFile() { Discard(); }

void SiteFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool SiteFile::Fail(const char* reason) {
  error_ = "cannot write '" + path_.string() + "': " + reason;
  Discard();
  return false;
}

bool SiteFile::Open(const std::filesystem::path& path) {
  Discard();
  path_ = path;
  error_.clear();
  buffer_.clear();
  // A name nobody else uses: the process id and a count, created
  // exclusively; the mode is what the umask leaves of rw-rw-rw-, as for any
  // new file, so a web server can read the site.
  static unsigned counter = 0;
  // Each attempt uses a new count, so up to 100 names that already exist are skipped; any error
  // other than EEXIST ends the attempts at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temp = path;
    temp.replace_filename("." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
                          std::to_string(counter++) + ".tmp");
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temp_ = std::move(temp);
      return true;
    }
    if (errno != EEXIST) return Fail(std::strerror(errno));
  }
  return Fail(std::strerror(EEXIST));
}

bool SiteFile::Flush() {
  const char* p = buffer_.data();
  size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(std::strerror(errno));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool SiteFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  buffer_ += bytes;
  return buffer_.size() < kBufferSize || Flush();
}

bool SiteFile::Commit() {
  if (fd_ < 0 || !Flush()) return false;
  const int fd = fd_;
  // fd_ is cleared before close, so a failing close is not closed a second time by Discard.
  fd_ = -1;
  if (::close(fd) != 0) return Fail(std::strerror(errno));
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) return Fail(std::strerror(errno));
  temp_.clear();
  return true;
}

bool WriteSiteFile(const std::filesystem::path& path, std::string_view content, std::string& error) {
  SiteFile file;
  if (file.Open(path) && file.Write(content) && file.Commit()) return true;
  error = file.Error();
  return false;
}

}  // namespace fragtally::report
