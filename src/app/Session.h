#pragma once

// What the program shell knows about the one log a main window shows: the
// log's tables, where the user is in them, and the state that used to live
// beside the tables. A restart starts a fresh session with a fresh window.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

#include "GameTables.h"
#include "LateTallies.h"
#include "LogAnalyzer.h"
#include "LogFile.h"

struct Session {
  fragtally::GameTables tables;
  // The game shown, 1..GameCount once a log has been read.
  int64_t CurrentGame = 0;
  // The log as it was chosen; empty until then.
  std::string LogPath;
  // The program's folder, without a trailing separator.
  std::string AppPath;
  // "0.84" for version 0.8.0.4: major "." minor and the revision run together.
  std::string VersionText;
  // Whether a levelshots folder was found when the log was opened.
  bool LevelshotsFound = false;
  // Those folders, looked in in this order.
  QStringList levelshotFolders;
  // The log's file name when it was opened: renaming the file later does
  // not change what the window calls it.
  QString logFileName;

  // The log being read and the pass over it; both stay while the window
  // follows a log that grows.
  std::unique_ptr<fragtally::LogFile> file;
  std::unique_ptr<fragtally::LogAnalyzer> pass;
  // The pass has booked an unterminated last line as a whole one.
  bool finished = false;
  // For a plain file: the kills of games read by the first pass, tallied
  // when a game is first shown or copied. Null: every game was tallied as
  // it was read.
  std::unique_ptr<LateTallies> lateTallies;
  // The user has been told that a game's kills could not be counted.
  bool toldUntallied = false;
};
