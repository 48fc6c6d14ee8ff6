#pragma once

// Map pictures for the site, found as the window finds them:
// <folder>/<map name>.jpg, in the user's data folder first
// ($XDG_DATA_HOME/fragtally/levelshots, by default
// ~/.local/share/fragtally/levelshots), then in the levelshots folder
// beside the window program.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The levelshots folders that exist, in the order they are looked at.
std::vector<std::filesystem::path> LevelshotFolders(const PicturePlaces& places);

// The picture of a map (its name decoded to UTF-8), or none. A map name
// comes from the log, so one that could reach outside a folder (a path
// separator, "..", a NUL) has no picture. Map names are written in varying
// case: when a folder lacks the exact name, a file there whose name differs
// only in letter case is taken before the next folder is looked at.
std::optional<std::filesystem::path> FindLevelshot(const std::vector<std::filesystem::path>& folders,
                                                   std::string_view mapName);

}  // namespace fragtally::report
