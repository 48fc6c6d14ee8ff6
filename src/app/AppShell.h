#pragma once

// Start-up and the lifetime of the main window. The shell keeps the
// settings and the name encoding, which outlive a window, and the one
// LogWindow there is at a time: a restart drops it, with its window and
// the session of its log, and starts a fresh one. The rest of the
// program's commands are the window's (LogWindow); the shell passes them
// on for main() and the tests.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "LogWindow.h"
#include "NameEncoding.h"
#include "Session.h"
#include "Settings.h"

namespace fragtally {
class LogFile;
}
class frmMain;
class QMenu;
class QMimeData;

class AppShell : public QObject {
  Q_OBJECT

 public:
  // settings: null keeps the user's settings; tests hand in their own.
  explicit AppShell(Settings* settings = nullptr, QObject* parent = nullptr);
  ~AppShell() override;

  // Creates the main window, runs Form_Load and shows it.
  void Start();
  // The current main window; null before Start and after the window was
  // closed during an analysis, which drops it with its session.
  frmMain* window() const { return current_ ? current_->window() : nullptr; }
  LogWindow* current() const { return current_; }
  bool analysing() const { return current_ && current_->analysing(); }
  // Only while there is a window.
  const Session& session() const { return current_->session(); }
  // How much of its log the last read read before it ended or was stopped.
  int64_t bytesReadByLastPass() const;

  void CmdOpenFile_Click() {
    if (current_) current_->CmdOpenFile_Click();
  }
  void cmdHraPred_Click() {
    if (current_) current_->cmdHraPred_Click();
  }
  void cmdHraDalsi_Click() {
    if (current_) current_->cmdHraDalsi_Click();
  }
  void cmdRestart_Click() {
    if (current_) current_->cmdRestart_Click();
  }
  // Reads and analyses the log at path and shows its game 1, as after the
  // dialog; the command line, a dropped file and the recent logs take this
  // way.
  void OpenLog(const QString& path) {
    if (current_) current_->OpenLog(path);
  }
  void GoToGame(int64_t game) {
    if (current_) current_->GoToGame(game);
  }

  // The encoding names are decoded with. For this run only: the command
  // line's choice, not saved. SetEncoding is the menu's: saved, and the game
  // shown is drawn again at once.
  NameEncoding encoding() const { return encoding_; }
  void SetEncodingForThisRun(const NameEncoding& encoding);
  void SetEncoding(const NameEncoding& encoding);
  bool following() const { return settings_->follow(); }
  void SetFollow(bool follow);

  QMenu* CreateContextMenu(QWidget* parent) { return current_->CreateContextMenu(parent); }
  QMimeData* GameMimeData() { return current_->GameMimeData(); }

  // Tests: called with each log file as soon as it is open, to change the
  // file between two reads without depending on timing.
  void SetOpenedLogHookForTesting(std::function<void(fragtally::LogFile&)> hook);

 signals:
  // After every display of a game, with its number.
  void gameShown(int64_t game);

 private:
  void Restart(const QString& thenOpen);
  void RestartToTell(const std::function<void(QWidget*)>& tell);
  void Drop();

  std::unique_ptr<Settings> ownSettings_;
  Settings* settings_;
  NameEncoding encoding_;
  QPointer<LogWindow> current_;
  int64_t lastPassBytes_ = 0;
  std::function<void(fragtally::LogFile&)> openedLogHook_;
};
