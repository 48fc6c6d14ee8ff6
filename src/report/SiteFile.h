#pragma once

// A file of the HTML site, written under a temporary name beside its own
// and renamed when complete: a browser never reads half a page, and a
// symbolic link of that name is replaced, never written through.

#include <filesystem>
#include <string>
#include <string_view>

namespace fragtally::report {

class SiteFile {
 public:
  SiteFile() = default;
  SiteFile(const SiteFile&) = delete;
  SiteFile& operator=(const SiteFile&) = delete;
  // A file that was not committed is removed.
  ~SiteFile();

  bool Open(const std::filesystem::path& path);
  bool Write(std::string_view bytes);
  // Writes what is buffered and gives the file its name.
  bool Commit();
  // After a false return: "cannot write 'path': reason".
  const std::string& Error() const { return error_; }

 private:
  bool Flush();
  bool Fail(const char* reason);
  void Discard();

  std::filesystem::path path_;
  std::filesystem::path temp_;
  int fd_ = -1;
  std::string buffer_;
  std::string error_;
};

// Writes a whole file through a SiteFile; sets error on failure.
bool WriteSiteFile(const std::filesystem::path& path, std::string_view content, std::string& error);

}  // namespace fragtally::report
