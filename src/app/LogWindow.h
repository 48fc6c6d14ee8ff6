#pragma once

// One main window and the log it shows: the four buttons of the window's
// design, and the keys, the mouse wheel, the context menu and dropped
// files, which reach the same commands (WindowActions), each acting only
// where its button would. The window asks its owner (AppShell) for a
// restart and for another encoding through signals; it never calls back.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "GamePresenter.h"
#include "NameEncoding.h"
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
  void OpenLog(const QString& path);

  bool CanOpen() const override;
  bool ShowsGames() const override;
  bool CanRestart() const override;
  void StepGames(int64_t delta) override;  // stops at the first and the last game
  void GoToGame(int64_t game) override;    // clamped to 1..GameCount
  void SetEncoding(const NameEncoding& encoding);
  void UpdateFollowing();

  QMenu* CreateContextMenu(QWidget* parent);
  QMimeData* GameMimeData() override;
  const WindowActions& actions() const { return commands_->actions(); }

  void SetOpenedLogHookForTesting(std::function<void(fragtally::LogFile&)> hook) { openedLogHook_ = std::move(hook); }

 signals:
  void gameShown(int64_t game);
  // Start over with a fresh window, and then open thenOpen unless empty.
  void restartRequested(const QString& thenOpen);
  // Start over with a fresh window, then tell the user why over it: a read
  // that gave nothing to show must not leave its progress behind the news.
  void restartRequestedToTell(const std::function<void(QWidget*)>& tell);
  // The window was closed during its first read: drop it, with no other.
  void dropRequested();
  void encodingChosen(const NameEncoding& encoding);

 private:
  void UpdateActions();
  void OpenOrAsk(const QString& path);
  void FirstReadDone();
  void ShowReadProblem();
  void Grown(int64_t gamesBefore);
  void Show();
  void ScheduleShow();
  void TallyCurrentGame();
  void TellUntallied(int64_t game);
  void ShowMenu(const QPoint& globalPos);

  Settings& settings_;
  NameEncoding encoding_;
  QPointer<frmMain> window_;
  // The session owns the reading and everything deferred for it.
  QPointer<Session> session_;
  QPointer<LogReading> reading_;
  WindowCommands* commands_;
  GamePresenter presenter_;
  QPointer<QMenu> menu_;
  bool showPending_ = false;
  std::function<void(fragtally::LogFile&)> openedLogHook_;
};
