#pragma once

// Where the site finds map pictures: the window's folders (see
// LevelshotFinder.h), with the window program's folder found from this
// program's.

#include <filesystem>
#include <string>
#include <vector>

#include "LevelshotFinder.h"

namespace fragtally::report {

// What the folders are found from; the report fills it from its environment.
struct PicturePlaces {
  std::string xdgDataHome;  // $XDG_DATA_HOME; used only when it is an absolute path
  std::string home;         // the user's home folder
  // This program's file, links resolved. The window program lies in
  // ../lib/fragtally after an install and in ../app in a build tree.
  std::filesystem::path reportProgram;
};

// The places of this process: its environment and /proc/self/exe.
PicturePlaces PlacesOfThisProgram();

// The levelshots folders that exist, in the order the window looks at them.
std::vector<std::filesystem::path> LevelshotFolders(const PicturePlaces& places);

}  // namespace fragtally::report
