#pragma once

// Start-up and the commands of the main window. The shell owns the one main
// window there is at a time and the session of the log it shows; a restart
// replaces both with fresh ones. Besides the four buttons of the window's
// design, the keys, the mouse wheel and the context menu reach the same
// commands here, and each acts only where its button would act.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "NameEncoding.h"
#include "Session.h"
#include "Settings.h"

namespace fragtally {
class LogFile;
}
class frmMain;
class QMenu;
class QFileSystemWatcher;
class QMimeData;
class QTimer;

class AppShell : public QObject {
  Q_OBJECT

 public:
  // settings: null keeps the user's settings; tests hand in their own.
  explicit AppShell(Settings* settings = nullptr, QObject* parent = nullptr);
  ~AppShell() override;

  // Creates the main window, runs Form_Load and shows it.
  void Start();
  // The current main window; null before Start and after the window was
  // closed during an analysis.
  frmMain* window() const;
  bool analysing() const { return analysing_; }
  const Session& session() const { return *session_; }
  // How much of its log the last pass read before it ended or was stopped.
  int64_t bytesReadByLastPass() const { return lastPassBytes_; }

  void Form_Load();
  void CmdOpenFile_Click();
  void cmdHraPred_Click();
  void cmdHraDalsi_Click();
  void cmdRestart_Click();

  // Reads and analyses the log at path and shows its game 1, as after the
  // dialog; the command line, a dropped file and the recent logs take this
  // way.
  void OpenLog(const QString& path);

  // The encoding names are decoded with. For this run only: the command
  // line's choice, not saved. SetEncoding is the menu's: saved, and the game
  // shown is drawn again at once.
  NameEncoding encoding() const { return encoding_; }
  void SetEncodingForThisRun(NameEncoding encoding);
  void SetEncoding(NameEncoding encoding);

  // What the keys and the menu do, each acting only where its button would:
  // stepping needs a game shown and a game to step to, opening needs the
  // open button, stopping a running pass.
  bool CanOpen() const;
  bool ShowsGames() const;
  bool CanStop() const { return analysing_; }
  bool CanRestart() const;
  void StepGames(int64_t delta);              // stops at the first and the last game
  void GoToGame(int64_t game);                // clamped to 1..GameCount
  void StepToGameWithPlayers(int direction);  // +1 next, -1 previous
  void AskGameNumber();                       // "Go to game (1–N)"
  void StopAnalysis();
  void CopyGame();
  void CopyPicture();
  void ShowKeys();
  void Quit();
  bool following() const;
  void SetFollow(bool follow);

  // The window's context menu, built for the state it is opened in.
  QMenu* CreateContextMenu(QWidget* parent);

  // The two forms of the shown game that Ctrl+C puts on the clipboard.
  QMimeData* GameMimeData() const;

  // Tests: called with each log file as soon as it is open, to change the
  // file between two reads without depending on timing.
  void SetOpenedLogHookForTesting(std::function<void(fragtally::LogFile&)> hook) { openedLogHook_ = std::move(hook); }

 signals:
  // After every display of a game, with its number.
  void gameShown(int64_t game);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Stop { None, Restart, Close };

  void CreateWindow();
  void CreateShortcuts();
  void RebuildWindow();
  // A dropped file or a recent log: opened at once in a start window, or
  // after a question when the window already shows a log.
  void OpenOrAsk(const QString& path);
  bool AcceptsLog() const;
  void ShowNoGames(const QString& path);
  // Reads the whole log into the pass, with the progress labels; stops
  // early when a restart or a close was asked for.
  void ReadWholeLog();
  // Books an unterminated last line, once.
  void FinishPass();
  // "<file> changed while it was read", with what the reader found; with
  // startAgain, over a fresh start window.
  void ShowReadProblem(bool startAgain = false);
  // Reads what a followed log has added and shows the changes.
  void PollLog();
  // Starts or stops watching the log, as the follow setting says.
  void UpdateFollowing();
  // Shows session_->CurrentGame now, or once the events already queued
  // have been handled, so that held keys show only the latest game.
  void Show();
  void ScheduleShow();
  // Tallies the kills of the current game if they wait (a plain log's).
  void TallyCurrentGame();
  // Says once per log that a game's kills could not be counted.
  void TellUntallied(int64_t game);
  void TellUntalliedNow(const Session* session, int64_t game);
  // Tallies the games that wait, a slice at a time between the window's events.
  void TallyLater(LateTallies* late);
  void ShowMenu(const QPoint& globalPos);

  std::unique_ptr<Settings> ownSettings_;
  Settings* settings_;
  NameEncoding encoding_;
  std::unique_ptr<Session> session_;
  QPointer<frmMain> window_;
  bool analysing_ = false;
  bool showPending_ = false;
  int wheelDelta_ = 0;
  int64_t lastPassBytes_ = 0;
  std::function<void(fragtally::LogFile&)> openedLogHook_;
  Stop stop_ = Stop::None;
  // While a log is followed.
  std::unique_ptr<QFileSystemWatcher> watcher_;
  std::unique_ptr<QTimer> pollTimer_;
};
