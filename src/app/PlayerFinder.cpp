/*
 * Searches a session's games for a player by name text and lists the season's distinct names, both
 * going through the caller's decode. Find moves one game at a time from a start game, wrapping at
 * either end, and stops at the first slot whose decoded, case-folded name contains the search key.
 */
#include "PlayerFinder.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include "Session.h"
#include "TextHelpers.h"

QString PlayerFinder::Key(const QString& name) {
  // A caret and whatever single character follows it are removed, so "^1Bob " becomes the key
  // "bob".
  static const QRegularExpression colourCode(QStringLiteral("\\^."));
  return QString(name).remove(colourCode).trimmed().toCaseFolded();
}

FoundPlayer PlayerFinder::Find(const Session& session, const Decode& decode, const QString& name, int64_t from,
                               int direction) {
  const QString key = Key(name);
  const int64_t count = session.GameCount();
  if (key.isEmpty() || count < 1) return {};
  const int64_t step = direction < 0 ? -1 : 1;
  int64_t g = std::clamp<int64_t>(from, 1, count);
  // At most count games are tried, so from itself comes last: with 5 games, from 4 and forward,
  // the order is 5, 1, 2, 3, 4, and a hit in game 2 is reported as wrapped.
  for (int64_t tried = 0; tried < count; ++tried) {
    g += step;
    if (g > count) g = 1;
    if (g < 1) g = count;
    const fragtally::Game& game = session.GameAt(g);
    for (int s = 1; s <= game.PlayerCount(); ++s) {
      if (decode(fragtally::RemoveTags(game.Slot(s).PlayerName)).toCaseFolded().contains(key)) {
        // Found at or behind where the search started: it went round an end.
        return {g, s, step > 0 ? g <= from : g >= from};
      }
    }
  }
  return {};
}

QStringList PlayerFinder::Names(const Session& session, const Decode& decode) {
  QSet<QString> seen;
  QStringList names;
  for (int64_t g = 1; g <= session.GameCount(); ++g) {
    const fragtally::Game& game = session.GameAt(g);
    for (int s = 1; s <= game.PlayerCount(); ++s) {
      const QString name = decode(fragtally::RemoveTags(game.Slot(s).PlayerName)).trimmed();
      // Names are compared exactly after trimming, so two spellings that differ only in case are
      // both kept, though the list is then sorted ignoring case.
      if (name.isEmpty() || seen.contains(name)) continue;
      seen.insert(name);
      names.append(name);
    }
  }
  names.sort(Qt::CaseInsensitive);
  return names;
}
