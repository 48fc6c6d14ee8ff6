#pragma once

// The list of the files a site is made of, kept in the site's folder, so
// that writing a site again into the same folder removes the pages the new
// site no longer has (the games of a shorter log) and nothing else: no file
// the list does not name is ever removed.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace fragtally::report {

// The list's file name in the site's folder.
inline constexpr std::string_view kManifestName = ".fragtally-site";

// Whether a line of the list names a file a site could have made: a name
// in the folder or in one of its folders (maps/NAME), never a way out of
// it. A line that does not is ignored, whoever wrote it.
bool IsSiteFileName(std::string_view name);

// The files the list in dir names (none when there is no list).
std::set<std::string> ReadManifest(const std::filesystem::path& dir);

// Removes the files of old that made does not have, then writes made as the
// new list. Sets error and returns false when the list cannot be written; a
// file that cannot be removed is left.
bool CommitManifest(const std::filesystem::path& dir, const std::set<std::string>& old,
                    const std::set<std::string>& made, std::string& error);

}  // namespace fragtally::report
