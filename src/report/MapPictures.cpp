#include "MapPictures.h"

#include <pwd.h>
#include <unistd.h>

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

// The folder of the window program beside this one, or an empty path.
fs::path WindowFolder(const fs::path& reportProgram) {
  if (reportProgram.empty()) return {};
  const fs::path programFolder = reportProgram.parent_path();
  for (const char* relative : kWindowFolders) {
    const fs::path window = (programFolder / relative).lexically_normal();
    std::error_code ec;
    if (fs::is_regular_file(window / kWindowProgram, ec)) return window;
  }
  return {};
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
  return fragtally::LevelshotFolders(UserDataFolder(places.xdgDataHome, places.home),
                                     WindowFolder(places.reportProgram));
}

}  // namespace fragtally::report
