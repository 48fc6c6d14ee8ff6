#pragma once

// Map pictures, found alike by the window and by fragtally-report's site:
// <levelshots folder>/<map name>.jpg, in the user's folder first, then in
// the one beside the window program.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace fragtally {

// The user's data folder by the XDG rules: xdgDataHome ($XDG_DATA_HOME)
// when it is an absolute path, else <home>/.local/share; empty without
// either.
std::filesystem::path UserDataFolder(std::string_view xdgDataHome, std::string_view home);

// The levelshots folders to look in, in this order:
// <userDataFolder>/fragtally/levelshots, then <windowFolder>/levelshots
// (windowFolder being where the window program lies). Only those that
// exist count; an entry of that name counts whatever it is, as the window
// has always taken it (an entry that is no folder holds no pictures). An
// empty place is left out.
std::vector<std::filesystem::path> LevelshotFolders(const std::filesystem::path& userDataFolder,
                                                    const std::filesystem::path& windowFolder);

// The picture of a map (its name decoded to UTF-8), or none. A map name
// comes from the log, so one that could reach outside a folder (a path
// separator, "..", a NUL) has no picture. Map names are written in varying
// case: when a folder lacks the exact name, a readable file there whose
// name differs only in letter case is taken (the first in byte order of
// the names) before the next folder is looked at.
std::optional<std::filesystem::path> FindLevelshot(const std::vector<std::filesystem::path>& folders,
                                                   std::string_view mapName);

}  // namespace fragtally
