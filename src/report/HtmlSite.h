#pragma once

// fragtally-report --html: a static web site of a season's results, looking
// like the window: index.html (one row per game, a search box), a page per
// game, a page per player, players.html (the rankings), style.css and the
// map pictures found, in maps/, and the list of the files it made
// (.fragtally-site). Nothing is loaded from elsewhere; the index and the
// rankings carry a small script of their own, and read without it.
//
// Game pages are written as the games arrive; the index is written along
// with them and renamed into place at the end with the rankings, the
// player pages and style.css. What the player pages need is kept per
// player, not per game. Every text from the log is escaped.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Decoder.h"
#include "Writers.h"

namespace fragtally::report {

struct SiteSettings {
  std::filesystem::path dir;
  std::string logFileName;  // file-name part of the first log's path
  // The site's title (--title); else the server's name, else logFileName.
  std::optional<std::string> title;
  // How many logs the season has: with more than one, the index lists the
  // games of each log under its name.
  size_t logCount = 1;
  // Rate columns of the rankings count players who played this long.
  int64_t minPlaySeconds = 600;
  // Followed (--follow): nothing is written until Update(); then each game
  // as it comes, and at each Update() the index, the rankings and the pages
  // of the players of the games since the last one.
  bool live = false;
  std::vector<std::filesystem::path> levelshotFolders;
  char decimalSeparator = '.';
};

// Creates the folder and starts the index; on failure returns nothing and
// sets error to one line for the user.
std::unique_ptr<GameSink> MakeHtmlSite(const SiteSettings& settings, const Decoder& decode, std::string& error);

// The page of game g: "game-001.html", with more digits past 999.
std::string GamePageName(int64_t g);

// The shared style sheet.
extern const std::string_view kSiteStyle;

}  // namespace fragtally::report
