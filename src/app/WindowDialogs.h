#pragma once

// The window's questions and messages, and what it puts on the clipboard
// besides a game, apart from the state they are about: the caller says
// what to ask and does what the answer says. Each message box is modal to
// the window and is closed before the function returns.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QMimeData;
class QWidget;
class WindowActions;

// "Go to game (1–N)": the number chosen, or nothing when cancelled.
std::optional<int64_t> AskGameNumber(QWidget* parent, int64_t gameCount, int64_t current);
// "Code page of the names": a name picked from names or typed, starting at
// current (empty: the first of names); nothing when cancelled.
std::optional<QString> AskCodePage(QWidget* parent, const QStringList& names, const QString& current);
// The name typed is no encoding the window can read names in; why says so.
void ShowUnknownEncoding(QWidget* parent, const QString& why);
// "Open PATH instead?" over a window that shows a log: true for Yes.
bool AskOpenInstead(QWidget* parent, const QString& path);

// "The file cannot be read", with the reason.
void ShowCannotRead(QWidget* parent, const QString& path, const QString& reason);
// "No games found in PATH.", with what a log is.
void ShowNoGames(QWidget* parent, const QString& path);
// The log changed while it was read (changed), or could not be read to its
// end (problem says why); gamesRead says whether games are shown.
void ShowReadProblem(QWidget* parent, const QString& path, bool changed, const QString& problem, bool gamesRead);
// A game's kills cannot be counted: its lines changed after the first read.
void ShowUntallied(QWidget* parent, const QString& path, int64_t game);

// The list of keys (F1), not modal: the window goes on working while it
// is open.
void ShowKeyList(QWidget* parent, const WindowActions& actions);

// A picture of the window as Ctrl+Shift+C copies it: an image and PNG bytes.
QMimeData* WindowPicture(QWidget* window);
