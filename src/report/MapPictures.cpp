#include "MapPictures.h"

#include <locale.h>
#include <pwd.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace fragtally::report {

namespace fs = std::filesystem;

namespace {

#ifndef FRAGTALLY_WINDOW_FOLDER
#define FRAGTALLY_WINDOW_FOLDER "../lib/fragtally"
#endif

// The window program's folder as seen from this program's: the install
// layout first, then the build tree's.
constexpr const char* kWindowFolders[] = {FRAGTALLY_WINDOW_FOLDER, "../app"};
constexpr const char* kWindowProgram = "fragtally";

// Code points with letter case folded, or none when the text is not UTF-8.
// Folding follows the C.UTF-8 locale's tables, whatever the user's locale.
std::optional<std::u32string> Folded(std::string_view text) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    size_t length = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    char32_t cp = length == 1 ? b0 : b0 & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    if (utf8 != static_cast<locale_t>(nullptr)) {
      cp = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8));
    } else if (cp >= 'A' && cp <= 'Z') {
      cp += 'a' - 'A';
    }
    out += cp;
    i += length;
  }
  return out;
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::optional<fs::path> FindIn(const fs::path& folder, const std::string& wanted) {
  if (IsFile(folder / wanted)) return folder / wanted;
  const std::optional<std::u32string> key = Folded(wanted);
  if (!key) return std::nullopt;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // The first in name order, so the choice does not depend on the file system.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (Folded(name) == key && IsFile(folder / name) && ::access((folder / name).c_str(), R_OK) == 0)
      return folder / name;
  }
  return std::nullopt;
}

}  // namespace

PicturePlaces PlacesOfThisProgram() {
  PicturePlaces places;
  if (const char* data = std::getenv("XDG_DATA_HOME")) places.xdgDataHome = data;
  if (const char* home = std::getenv("HOME"); home && *home) {
    places.home = home;
  } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
    places.home = user->pw_dir;
  }
  std::error_code ec;
  places.reportProgram = fs::read_symlink("/proc/self/exe", ec);
  return places;
}

std::vector<fs::path> LevelshotFolders(const PicturePlaces& places) {
  std::vector<fs::path> folders;
  // The XDG rule: a relative XDG_DATA_HOME is ignored.
  fs::path data = fs::path(places.xdgDataHome).is_absolute() ? fs::path(places.xdgDataHome)
                  : places.home.empty()                      ? fs::path()
                                                             : fs::path(places.home) / ".local/share";
  if (!data.empty() && IsFolder(data / "fragtally/levelshots")) folders.push_back(data / "fragtally/levelshots");

  if (!places.reportProgram.empty()) {
    const fs::path programFolder = places.reportProgram.parent_path();
    for (const char* relative : kWindowFolders) {
      const fs::path window = (programFolder / relative).lexically_normal();
      if (IsFile(window / kWindowProgram)) {
        if (IsFolder(window / "levelshots")) folders.push_back(window / "levelshots");
        break;
      }
    }
  }
  return folders;
}

std::optional<fs::path> FindLevelshot(const std::vector<fs::path>& folders, std::string_view mapName) {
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

}  // namespace fragtally::report
