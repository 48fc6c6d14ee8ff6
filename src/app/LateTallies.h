#pragma once

// Kill tallies of a plain log's games, counted when a game is first shown
// or copied. The pass over the whole log leaves them out, since they cost
// as much as the rest of the pass; a game's own lines, read again, take a
// fraction of a millisecond. The log stays open for that, so a log that is
// renamed or rotated away keeps its bytes; one rewritten in place fails the
// check that the lines are still those the pass read.

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

#include "GameTables.h"

class LateTallies {
 public:
  // Opens the log a second time; false if it cannot be, or if it is
  // compressed.
  bool Open(const QString& path);

  // After a pass without tallies, which booked the log's lines up to byte
  // booked: games 1..GameCount-1 wait, and the last one, which a pass with
  // tallies may go on with, is tallied now. False if it could not be.
  bool Start(fragtally::GameTables& tables, int64_t booked);

  // Tallies game g if it waits; false if its lines could not be read again
  // as they were (a game that failed once is not tried again).
  bool Tally(fragtally::GameTables& tables, int64_t g);

  // Tallies the next game that waits, in log order; false when none waits.
  // A log rewritten in place loses its old lines, so the window tallies
  // every game this way soon after it shows the first one.
  bool TallyNext(fragtally::GameTables& tables);

  // Games whose kills wait to be tallied.
  int64_t Waiting() const { return waiting_; }

 private:
  enum class State : uint8_t { Waiting, Tallied, Failed };

  QFile file_;
  int64_t booked_ = 0;
  int64_t next_ = 1;  // no game before it waits
  int64_t waiting_ = 0;
  std::vector<State> state_;  // by game; games past it were tallied by their pass
};
