#pragma once

// The windows and the search a main window offers around the games it
// shows: the games list, the players window and finding a player. Owned by
// the window that shows the games (LogWindow), which tells it what it shows
// (GameShown, Grown) and is asked through signals to show a game; nothing
// here calls back into it.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

#include "GamesModel.h"
#include "GamesWindow.h"
#include "NameEncoding.h"
#include "PlayerFinder.h"
#include "PlayersWindow.h"
#include "SeasonTotals.h"

class QWidget;
class Session;
class Settings;
class WindowActions;

class SeasonWindows : public QObject {
  Q_OBJECT

 public:
  // window: the main window, over which questions and notes show.
  SeasonWindows(const Session& session, Settings& settings, QWidget* window, NameEncoding encoding,
                QObject* parent = nullptr);
  ~SeasonWindows() override;

  // Ctrl+L and Ctrl+P: opens the window, or brings it to the front.
  void ShowGames();
  void ShowPlayers();
  // Closes the games list and the players window: they belong to the main
  // window, and go with it (Quit would otherwise leave them running).
  void Close();
  // Ctrl+F: asks for a name and shows the next game with that player.
  void Find();
  // F3, Shift+F3: the next or previous game with the player last found.
  void FindAgain(int direction);
  bool CanFindAgain() const { return !name_.isEmpty(); }

  // The main window shows game g; the lists select it.
  void GameShown(int64_t g);
  // The season grew.
  void Grown();
  void SetEncoding(NameEncoding encoding);

  // The note last shown (a wrap, "Not found"), for the tests.
  const QString& lastNote() const { return lastNote_; }
  GamesWindow* games() const { return games_; }
  PlayersWindow* players() const { return players_; }

 signals:
  void gameChosen(int64_t game);
  // Show game g with slot's name box focused, its text selected.
  void playerFound(int64_t game, int slot);

 private:
  void Note(const QString& text);
  // The season totals again, in the players window.
  void CountPlayers();
  GamesWindow* Games();

  const Session& session_;
  Settings& settings_;
  QPointer<QWidget> window_;
  NameEncoding encoding_;
  // The totals of games 1..completeUpTo_, which can no longer change.
  std::optional<fragtally::SeasonTotals> complete_;
  int64_t completeUpTo_ = 0;
  GamesModel::Decode decode_;
  QPointer<GamesWindow> games_;
  QPointer<PlayersWindow> players_;
  QString name_;
  int64_t shown_ = 0;
  QString lastNote_;
};
