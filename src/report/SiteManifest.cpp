#include "SiteManifest.h"

#include <fstream>
#include <system_error>

#include "SiteFile.h"

namespace fragtally::report {

namespace fs = std::filesystem;

bool IsSiteFileName(std::string_view name) {
  // At most one folder deep, as the site's pictures are; no empty, "." or
  // ".." part, no control character.
  int parts = 0;
  size_t start = 0;
  while (true) {
    const size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
    if (part.empty() || part == "." || part == ".." || ++parts > 2) return false;
    for (const char c : part)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return name != kManifestName;
}

std::set<std::string> ReadManifest(const fs::path& dir) {
  std::set<std::string> names;
  std::ifstream in(dir / kManifestName, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (IsSiteFileName(line)) names.insert(line);
  return names;
}

bool CommitManifest(const fs::path& dir, const std::set<std::string>& old, const std::set<std::string>& made,
                    std::string& error) {
  for (const std::string& name : old) {
    if (made.count(name) != 0 || !IsSiteFileName(name)) continue;
    // A file, or a link (itself, not what it points to); never a folder.
    // The folder it is in must be the site's own, not a link out of it.
    std::error_code ec;
    const size_t slash = name.find('/');
    if (slash != std::string::npos && !fs::is_directory(fs::symlink_status(dir / name.substr(0, slash), ec))) continue;
    const fs::file_status status = fs::symlink_status(dir / name, ec);
    if (ec || fs::is_directory(status)) continue;
    fs::remove(dir / name, ec);
  }
  std::string list;
  for (const std::string& name : made) {
    list += name;
    list += '\n';
  }
  return WriteSiteFile(dir / kManifestName, list, error);
}

}  // namespace fragtally::report
