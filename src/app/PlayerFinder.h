#pragma once

// Finding a player in a season: the next (or previous) game in which a slot's
// name holds the text looked for, colour codes and letter case ignored,
// wrapping around at the ends of the season; and every name of the season,
// for completing what the user types.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string_view>

class Session;

struct FoundPlayer {
  int64_t game = 0;  // 0: no game has the player
  int slot = 0;
  // The search passed the end (or, backwards, the start) of the season.
  bool wrapped = false;
};

class PlayerFinder {
 public:
  using Decode = std::function<QString(std::string_view)>;

  // The name as it is compared: colour codes removed, case folded.
  static QString Key(const QString& name);

  // From the game after from (before it, for direction -1) round to from
  // itself, which is found last.
  static FoundPlayer Find(const Session& session, const Decode& decode, const QString& name, int64_t from,
                          int direction);
  // Every name of the season without colour codes, sorted, each once.
  static QStringList Names(const Session& session, const Decode& decode);
};
