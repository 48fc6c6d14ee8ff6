#pragma once

// A game's results, computed once for everything that shows them: the
// window's display and the clipboard's text and HTML. One presenter serves
// one session; the results are kept until the game shown or the tables
// change.

#include <QMimeData>

#include <cstdint>
#include <optional>

#include "GameResults.h"
#include "NameEncoding.h"
#include "frmMain.h"

class Session;

class GamePresenter {
 public:
  // The results of the session's current game; computed again only after
  // Invalidate, for another game, or once the game's kills are tallied.
  const fragtally::GameResults& Results(const Session& session);
  // The tables changed (lines read, kills tallied).
  void Invalidate() { game_.reset(); }

  // What the window draws for the current game.
  ShownGame Shown(Session& session, const NameEncoding& encoding);
  // The two forms of the current game that Ctrl+C puts on the clipboard.
  QMimeData* MimeData(Session& session, const NameEncoding& encoding);

 private:
  std::optional<int64_t> game_;
  bool tallied_ = false;
  fragtally::GameResults results_;
};
