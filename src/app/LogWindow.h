#pragma once

// One main window and the log it shows: the four buttons of the window's
// design, and the keys, the mouse wheel, the context menu and dropped
// files, which reach the same commands (WindowActions), each acting only
// where its button would. The window asks its owner (AppShell) for a
// restart and for another encoding through signals; it never calls back.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "GamePresenter.h"
#include "NameEncoding.h"
#include "SeasonWindows.h"
#include "WindowCommands.h"

namespace fragtally {
class LogFile;
}
class frmMain;
class LogReading;
class QMenu;
class QMimeData;
class Session;
class Settings;

class LogWindow : public QObject, public CommandTarget {
  Q_OBJECT

 public:
  LogWindow(Settings& settings, const NameEncoding& encoding, QObject* parent = nullptr);
  ~LogWindow() override;

  // Creates the window and its session, runs Form_Load and shows it.
  void Start();
  // Stops a read that runs and lets the window go (deleted once control is
  // back in the event loop, as a click handler of it may be on the stack).
  void Drop();

  // Null once the window was closed during a read, or dropped.
  frmMain* window() const { return window_.data(); }
  const Session& session() const override { return *session_; }
  QWidget* commandWindow() const override;
  bool analysing() const override;
  // How much of its log the first read read, so far or in all.
  int64_t BytesRead() const;

  void Form_Load();
  void CmdOpenFile_Click() override;
  void cmdHraPred_Click();
  void cmdHraDalsi_Click();
  void cmdRestart_Click() override;
  // Opens the logs as one season, in this order.
  void OpenLogs(const QStringList& paths);
  void OpenLog(const QString& path) { OpenLogs(QStringList{path}); }

  bool CanOpen() const override;
  bool ShowsGames() const override;
  bool CanRestart() const override;
  void StepGames(int64_t delta) override;  // stops at the first and the last game
  void GoToGame(int64_t game) override;    // clamped to 1..GameCount
  void SetEncoding(const NameEncoding& encoding);
  void UpdateFollowing();

  void ShowGamesList() override {
    if (ShowsGames()) season_->ShowGames();
  }
  void ShowPlayers() override {
    if (ShowsGames()) season_->ShowPlayers();
  }
  void FindPlayer() override {
    if (ShowsGames()) season_->Find();
  }
  void FindPlayerAgain(int direction) override {
    if (ShowsGames()) season_->FindAgain(direction);
  }
  bool CanFindAgain() const override { return season_ && season_->CanFindAgain(); }
  // The games list, the players window and finding a player; null before Start.
  SeasonWindows* season() const { return season_; }

  QMenu* CreateContextMenu(QWidget* parent);
  QMimeData* GameMimeData() override;
  const WindowActions& actions() const { return commands_->actions(); }

  void SetOpenedLogHookForTesting(std::function<void(fragtally::LogFile&)> hook) { openedLogHook_ = std::move(hook); }

 signals:
  void gameShown(int64_t game);
  // Start over with a fresh window, and then open thenOpen unless empty.
  void restartRequested(const QStringList& thenOpen);
  // Start over with a fresh window, then tell the user why over it: a read
  // that gave nothing to show must not leave its progress behind the news.
  void restartRequestedToTell(const std::function<void(QWidget*)>& tell);
  // The window was closed during its first read: drop it, with no other.
  void dropRequested();
  void encodingChosen(const NameEncoding& encoding);

 private:
  void UpdateActions();
  void OpenOrAsk(const QStringList& paths);
  void FirstReadDone();
  // Adds the log to the recent ones and shows game (clamped to the games).
  void ShowFirstGame(int64_t game);
  void ShowReadProblem();
  void Grown(int64_t gamesBefore);
  void Show();
  void ScheduleShow();
  void TallyCurrentGame();
  void TellUntallied(int64_t game);
  void ShowMenu(const QPoint& globalPos);
  void ShowPlayer(int64_t game, int slot);
  // The keyboard focus on a step button, so Space and the arrows step.
  void FocusSteps();

  Settings& settings_;
  NameEncoding encoding_;
  QPointer<frmMain> window_;
  // The session owns the reading and everything deferred for it.
  QPointer<Session> session_;
  QPointer<LogReading> reading_;
  QPointer<SeasonWindows> season_;
  WindowCommands* commands_;
  GamePresenter presenter_;
  QPointer<QMenu> menu_;
  bool showPending_ = false;
  // A followed log with no game yet: the window waits for the first.
  bool waiting_ = false;
  bool shownInProgress_ = false;
  std::function<void(fragtally::LogFile&)> openedLogHook_;
};
