#pragma once

// A whole file as read-only bytes, memory-mapped so a large log is never
// copied. Empty files and files that cannot be mapped (pipes, some special
// files) are read into memory instead.

#include <string>
#include <string_view>
#include <vector>

namespace fragtally {

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  ~MappedFile();

  // Opens path; on failure returns false and sets error to the reason
  // ("No such file or directory", "Is a directory", ...).
  bool Open(const std::string& path, std::string& error);
  std::string_view Text() const { return {data_, size_}; }

 private:
  void Reset();

  const char* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
  std::vector<char> buffer_;
};

}  // namespace fragtally
