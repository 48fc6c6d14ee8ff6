#pragma once

// What each of the window's commands does and when it acts: the actions of
// WindowActions run here, against a CommandTarget, which the window that
// offers the commands implements. The commands know the target only
// through that interface, so a new window offers them by implementing it.

#include <QObject>

#include <cstdint>

#include "NameEncoding.h"
#include "WindowActions.h"

class QMimeData;
class QWidget;
class Session;

class CommandTarget {
 public:
  virtual bool CanOpen() const = 0;
  // A game is shown and no read runs.
  virtual bool ShowsGames() const = 0;
  virtual bool CanRestart() const = 0;
  virtual bool analysing() const = 0;
  // Null once the window is gone.
  virtual QWidget* commandWindow() const = 0;
  virtual const Session& session() const = 0;

  virtual void CmdOpenFile_Click() = 0;
  virtual void StepGames(int64_t delta) = 0;
  virtual void GoToGame(int64_t game) = 0;
  virtual void cmdRestart_Click() = 0;
  virtual QMimeData* GameMimeData() = 0;

 protected:
  ~CommandTarget() = default;
};

class WindowCommands : public QObject {
  Q_OBJECT

 public:
  explicit WindowCommands(CommandTarget& target, QObject* parent = nullptr);

  WindowActions& actions() { return actions_; }
  const WindowActions& actions() const { return actions_; }
  bool Acts(WindowActions::Id id) const;
  // Runs a command if it acts now: keys held faster than the window draws
  // may find the state changed since the actions were updated.
  void Run(WindowActions::Id id);
  // The one function that sets what the actions show: enabled as they act,
  // and the checks of following and of the encoding.
  void Update(bool following, const NameEncoding& encoding);

 signals:
  void followChosen(bool follow);
  void encodingChosen(const NameEncoding& encoding);

 private:
  // "Other code page…": asks for a name; an unknown one changes nothing.
  void ChooseEncoding();

  CommandTarget& target_;
  WindowActions actions_;
  NameEncoding encoding_;  // as last shown by the actions
};
