#pragma once

// The window's commands as QActions, held in one place: each with its menu
// text, its keys and its rule for when it acts. The keys are the actions'
// shortcuts on the window; the context menu and the key list (F1) show the
// same actions, so they never disagree. A new window adds the actions it
// offers to itself (AddTo) and shows them in its own menus.

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <initializer_list>

#include "NameEncoding.h"

class QMenu;
class QWidget;

class WindowActions : public QObject {
  Q_OBJECT

 public:
  // In the order the key list shows them.
  enum class Id {
    Open,
    Next,
    Previous,
    First,
    Last,
    Forward10,
    Back10,
    NextWithPlayers,
    PreviousWithPlayers,
    GoTo,
    Find,
    FindNext,
    FindPrevious,
    GamesList,
    Players,
    CopyGame,
    CopyPicture,
    Stop,
    Restart,
    Keys,
    Quit,
  };
  static constexpr int kCount = static_cast<int>(Id::Quit) + 1;

  explicit WindowActions(QObject* parent = nullptr);

  QAction* action(Id id) const { return actions_[static_cast<size_t>(id)]; }
  // The checkable actions of the menu: following the log, and one per
  // name encoding (exclusive). The menu's seven encodings always have an
  // entry; another code page has one (otherEncoding) while it is chosen.
  QAction* follow() const { return follow_; }
  const QList<QAction*>& encodings() const { return encodings_; }
  QAction* otherEncoding() const { return otherEncoding_; }
  // "Other code page…": asks for any code page by its name.
  QAction* chooseEncoding() const { return chooseEncoding_; }

  // The keys of every action act on window, whichever of its controls has
  // the focus, unless that control uses the key itself (a text box with the
  // cursor in it keeps the arrows, Home, End and Backspace).
  void AddTo(QWidget* window) const;
  // Only these actions' keys, for a window of the season that uses the
  // others' keys itself (Return, the arrows in a list).
  void AddTo(QWidget* window, std::initializer_list<Id> ids) const;

  // The one place the actions' state is set: enabled as acts says, the
  // follow and encoding checks as given.
  void Update(const std::function<bool(Id)>& acts, bool following, const NameEncoding& encoding);
  // Whether Return and Enter open a log, besides Ctrl+O.
  void SetReturnOpens(bool opens);

  // The context menu: the actions, with the recent logs in a submenu whose
  // entries call open (recent logs are enabled only as openRecent says).
  QMenu* CreateMenu(QWidget* parent, const QList<QStringList>& recentLogs, bool openRecent,
                    const std::function<void(const QStringList&)>& open) const;
  // The key list: one row per action, keys then text, as an HTML table.
  QString KeysTable() const;

  // The name of an action without its keys ("Next game").
  static QString Name(const QAction* action);

 private:
  std::array<QAction*, kCount> actions_{};
  QAction* follow_ = nullptr;
  QActionGroup* encodingGroup_ = nullptr;
  QList<QAction*> encodings_;
  QAction* otherEncoding_ = nullptr;
  QAction* chooseEncoding_ = nullptr;
};
