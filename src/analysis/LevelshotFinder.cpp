/*
 * Finds a map's picture file. LevelshotFolders builds the folder list from the user data folder
 * and the window's folder, keeping only those that exist; FindLevelshot then looks in each folder
 * in turn for "<map>.jpg", first by exact name, then by a match with letter case folded over UTF-8
 * code points. Map names with a path separator, a NUL or ".." give nothing.
 */
#include "LevelshotFinder.h"

#include <algorithm>
#include <fstream>
#include <locale>
#include <string>
#include <system_error>

#include "Utf8.h"

namespace fragtally {

namespace fs = std::filesystem;

namespace {

// Letter case is folded by the C.UTF-8 locale's tables, whatever the
// user's locale; without that locale, ASCII letters only.
const std::ctype<wchar_t>* Utf8Case() {
  // The locale is made once; if constructing C.UTF-8 throws, the facet stays null for every later
  // call.
  static const std::ctype<wchar_t>* const facet = []() -> const std::ctype<wchar_t>* {
    try {
      static const std::locale utf8("C.UTF-8");
      return &std::use_facet<std::ctype<wchar_t>>(utf8);
    } catch (const std::runtime_error&) {
      return nullptr;
    }
  }();
  return facet;
}

// Code points with letter case folded, or none when the text is not UTF-8.
std::optional<std::u32string> Folded(std::string_view text) {
  const std::ctype<wchar_t>* folding = Utf8Case();
  std::u32string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t cp;
    const size_t length = NextCodePoint(text, cp);
    // A length of 0 means invalid UTF-8, so the whole text yields no key.
    if (length == 0) return std::nullopt;
    if (folding) {
      cp = static_cast<char32_t>(folding->tolower(static_cast<wchar_t>(cp)));
    } else if (cp >= 'A' && cp <= 'Z') {
      cp += 'a' - 'A';
    }
    out += cp;
    text.remove_prefix(length);
  }
  return out;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  // symlink_status counts a dangling link as present; any error reads as absent.
  return fs::exists(fs::symlink_status(path, ec));
}

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsReadable(const fs::path& path) { return std::ifstream(path, std::ios::binary).is_open(); }

std::optional<fs::path> FindIn(const fs::path& folder, const std::string& wanted) {
  // The exact name is tried first, without listing the folder.
  if (IsFile(folder / wanted)) return folder / wanted;
  const std::optional<std::u32string> key = Folded(wanted);
  if (!key) return std::nullopt;
  std::vector<std::string> names;
  std::error_code ec;
  // Listing stops at the first error and keeps the names read so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // The first in name order, so the choice does not depend on the file system.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // A name that is not UTF-8 folds to none and never equals key; the match must also be a
    // regular file that opens.
    if (Folded(name) == key && IsFile(folder / name) && IsReadable(folder / name)) return folder / name;
  }
  return std::nullopt;
}

}  // namespace

fs::path UserDataFolder(std::string_view xdgDataHome, std::string_view home) {
  // The XDG rule: a relative XDG_DATA_HOME is ignored.
  if (fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome);
  // Without a home the result is empty, and LevelshotFolders then skips it.
  if (home.empty()) return {};
  return fs::path(home) / ".local/share";
}

std::vector<fs::path> LevelshotFolders(const fs::path& userDataFolder, const fs::path& windowFolder) {
  std::vector<fs::path> folders;
  // The order sets priority: the user data folder first, then the window's folder.
  for (const fs::path& folder : {userDataFolder.empty() ? fs::path() : userDataFolder / "fragtally/levelshots",
                                 windowFolder.empty() ? fs::path() : windowFolder / "levelshots"}) {
    if (!folder.empty() && Exists(folder)) folders.push_back(folder);
  }
  return folders;
}

std::optional<fs::path> FindLevelshot(const std::vector<fs::path>& folders, std::string_view mapName) {
  // The length 3 puts the NUL into the set; these checks keep the name from reaching outside the
  // folder.
  if (mapName.empty() || mapName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
      mapName.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string wanted = std::string(mapName) + ".jpg";
  for (const fs::path& folder : folders) {
    if (std::optional<fs::path> file = FindIn(folder, wanted)) return file;
  }
  return std::nullopt;
}

}  // namespace fragtally
