#pragma once

// A small season for the tests of the season's windows: two logs, four
// games, names with colour codes and letter case to ignore, a game without
// players and one with a result line.

#include <QStringList>

#include <string>

#include "AppTestSupport.h"

namespace test {

using fragtally::test::LogBuilder;

// a.log: 1 harbor (Anna, ^1Red^7Fox; 9 min; Anna kills RedFox twice),
// 2 dock (nobody; 30 s).
inline std::string SeasonLogA() {
  return LogBuilder()
      .Init("  0:00", "harbor")
      .Join("  0:01", 0, "Anna")
      .Join("  0:02", 1, "^1Red^7Fox")
      .Kill("  5:00", 1, 0)
      .Kill("  6:00", 1, 0)
      .Shutdown("  9:00")
      .Init(" 10:00", "dock", "dm")
      .Shutdown(" 10:30")
      .str();
}

// b.log: 3 harbor (Bert; allies won; 20 min), 4 mill (redfox, anna; 1 min;
// anna kills redfox).
inline std::string SeasonLogB() {
  return LogBuilder()
      .Init("  0:00", "harbor")
      .Join("  0:01", 0, "Bert")
      .Line(" 19:59 W;allies;1234;Bert")
      .Shutdown(" 20:00")
      .Init(" 21:00", "mill", "sd")
      .Join(" 21:01", 0, "redfox")
      .Join(" 21:02", 1, "anna")
      .Kill(" 21:30", 0, 1)
      .Shutdown(" 22:00")
      .str();
}

}  // namespace test
