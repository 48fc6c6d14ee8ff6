#pragma once

// A log read as a stream of bytes: a file read with plain read() calls
// through one buffer, or standard input. A file that is truncated while it
// is read is noticed and reading stops at what was read: a file that
// becomes shorter than what was read of it, or than it has been, is a
// changed file, while a file that loses its name (deleted or renamed away)
// is still read to its end, since the open file is intact.
//
// A plain regular file can also be mapped (Map()), for a reader that looks
// at its bytes where they lie instead of copying them. A mapped file that
// is cut short makes the kernel raise SIGBUS at the next touch of a page
// past its new end; a handler catches that for the pages of these
// mappings, puts a page of zeros in place so the reader goes on, and
// Intact() then reports the bytes as changed. So a truncated file never
// ends the program with a signal either way. A stream that starts with the gzip
// magic (1f 8b) is inflated on the fly, whatever its name; concatenated
// members are one stream, and zero bytes after the last member (padding
// that some tools add) end it.
//
// For a log that is still being written, Poll() looks at the path again
// after the end was reached, like `tail -F`: a file that grew is read on, a
// file that was truncated or replaced by a new one of the same name is read
// from its start, and the bytes go on as one stream.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fragtally {

// Where in a buffer to read bytes that lie at position in the file, so that
// they land at the same place within a page as in the file: read() copies
// up to three times slower when they land a few bytes after it (as at the
// start of a buffer from malloc). The buffer needs kReadAlignment bytes of
// room beyond what it reads.
inline constexpr size_t kReadAlignment = 4096;
inline size_t ReadOffset(int64_t position, const char* buffer) {
  return (static_cast<size_t>(position) - reinterpret_cast<uintptr_t>(buffer)) % kReadAlignment;
}

class LogFile {
 public:
  enum class State {
    Reading,  // more may come from Read()
    End,      // everything there is was read
    Changed,  // the file shrank or was replaced while it was read
    Damaged,  // the gzip stream is broken or cut short
    Failed,   // a read failed (an I/O error)
  };
  enum class PollResult {
    Nothing,    // no change
    Grown,      // more to read
    Restarted,  // truncated or replaced: reading goes on from the new start
    Gone,       // no file at the path now; polling goes on
  };

  LogFile();
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // "-" is standard input; "./-" names a file called "-". On failure returns
  // false and sets error to the reason ("No such file or directory", ...).
  // A signal that interrupts the open (a FIFO that waits for a writer) fails
  // it with "Interrupted system call", so a program asked to stop can.
  // Standard input that is non-blocking is waited for, never an error.
  // regularOnly refuses anything but a regular file (a directory always is),
  // with "not a regular file (a pipe or a device)", and opens without
  // waiting, so that a path swapped for a FIFO cannot hold up a window; it
  // holds for every later reopen of the path too.
  bool Open(const std::string& path, std::string& error, bool regularOnly = false);

  // Following: a file that shrinks or is replaced while read is not a
  // change to report but a log that started again; Poll() takes it up.
  void SetFollowing(bool following) { following_ = following; }

  // The next piece of log text (inflated when the stream is gzip), at most
  // about a mebibyte; valid until the next call. Empty when nothing more is
  // there now: state() says why.
  std::string_view Read();
  // The same into a buffer of the caller's, up to size bytes: plain text
  // is read straight into it, so a reader with large buffers of its own
  // copies nothing.
  size_t ReadInto(char* buffer, size_t size);
  State state() const { return state_; }
  // One line for the user when state() is Changed, Damaged or Failed.
  const std::string& Problem() const { return problem_; }

  const std::string& Path() const { return path_; }
  bool IsCompressed() const { return compressed_; }
  // A regular file, which can grow; otherwise a pipe or a device, read
  // until it closes.
  bool IsRegularFile() const { return regular_; }
  // The file's size when it was opened (0 for a pipe), and how many of its
  // bytes have been consumed: for a progress display.
  int64_t FileSize() const { return fileSize_; }
  int64_t FilePosition() const { return filePosition_; }

  // The open descriptor (-1 when closed), for reading bytes of the log
  // again with pread() without opening the path a second time. It changes
  // when Poll() finds the file replaced.
  int Descriptor() const { return fd_; }

  // Maps the file from its start to its size now, for InPlace(). Only a
  // plain regular file that nothing was read of yet; false (nothing
  // changes, and reading goes on with read()) when it is anything else or
  // cannot be mapped. Read() and ReadInto() copy from the mapping until it
  // is consumed, then read on with read() after it.
  bool Map();
  // The mapped bytes not consumed yet, in place; empty when there are none
  // or the file stopped being read. Valid until Unmap().
  std::string_view InPlace() const;
  // Consumes the first n bytes of InPlace(), as a read of them would.
  void Consume(size_t n);
  // Whether bytes consumed from the mapping were what the file held: the
  // file was not cut short or replaced before they were looked at. Ask
  // after looking at them. On false the file has changed (state Changed)
  // and nothing more is read.
  bool Intact(std::string_view bytes);
  // Done with consumed bytes and every one before them: the memory they
  // take can go.
  void Release(std::string_view bytes);
  // Ends the mapping; nothing may look at its bytes any more.
  void Unmap();

  // After the end was reached: looks at the file and the path again.
  PollResult Poll();

  // Tests: called after every read() of the file, to change the file
  // between two reads without depending on timing.
  void SetAfterReadHookForTesting(std::function<void()> hook) { afterRead_ = std::move(hook); }
  // Tests: stands in for read(2) on the open file, to change the file right
  // before or after a read or to fail one with a chosen errno.
  using ReadCall = std::function<ssize_t(int fd, char* buffer, size_t size)>;
  void SetReadForTesting(ReadCall read) { readCall_ = std::move(read); }

 private:
  struct Inflater;

  bool Reopen(std::string& error);
  void Close();
  // One read() of raw bytes; returns the count, 0 at the end, -1 on error.
  // A descriptor without bytes yet (EAGAIN) is waited for.
  ssize_t ReadRaw(char* buffer, size_t size);
  // Whether a read that returned n gave bytes to use; if not, sets the
  // state to say why (it stays Reading after a signal).
  bool ReadGave(ssize_t n);
  // Whether the file at the path is still the file being read, whole.
  bool StillTheSameFile();
  // The first read, which decides whether the stream is gzip.
  size_t Start(char* buffer, size_t size);
  size_t Inflate(char* buffer, size_t size);
  void ResetInflater();
  void Stop(State state, std::string problem);

  std::string path_;
  int fd_ = -1;
  bool ownsFd_ = false;
  bool regular_ = false;
  bool following_ = false;
  bool regularOnly_ = false;
  bool started_ = false;  // the first bytes decided gzip or not
  bool compressed_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int64_t fileSize_ = 0;
  int64_t largestSize_ = 0;  // the most the file has held since it was opened
  int64_t filePosition_ = 0;
  State state_ = State::End;
  std::string problem_;

  // The mapping (see Map()): its bytes, how many were consumed, and its
  // entry among the guarded mappings.
  const char* mapped_ = nullptr;
  size_t mappedSize_ = 0;
  size_t mappedUsed_ = 0;
  size_t mappedReleased_ = 0;  // the pages before it were given back
  int guard_ = -1;

  std::vector<char> input_;
  size_t inputBegin_ = 0;  // unconsumed input lies in [inputBegin_, inputEnd_)
  size_t inputEnd_ = 0;
  std::vector<char> output_;
  std::unique_ptr<Inflater> inflater_;
  std::function<void()> afterRead_;
  ReadCall readCall_;
};

}  // namespace fragtally
