/*
 * Shows the log window's questions and messages with QInputDialog and QMessageBox and hands the
 * answers back. The key list is the exception: it stays open without blocking the window and
 * deletes itself when closed. AskGameNumber caps the game count to the int range the spin box
 * holds and watches typed digits with PastTheEndNote. WindowPicture grabs the window into a new
 * QMimeData holding both an image and PNG bytes, for the caller to put on the clipboard.
 */
#include "WindowDialogs.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSpinBox>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <limits>

#include "GameClipboard.h"
#include "WindowActions.h"

namespace {

// The shared title of the messages about opening and reading a log.
const QString kDialogTitle = QStringLiteral("Open LOG file");

QString NativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// The spin box refuses a digit that would take its number past the last
// game, which left the first digits as if they were the number meant: the
// refusal is said, in a short note under the box, as "Not found" is.
class PastTheEndNote : public QObject {
 public:
  explicit PastTheEndNote(int maximum) : maximum_(maximum) {}

  // Builds the text the box would hold after this key, either replacing the selection or inserting
  // at the cursor, and parses it. The filter always returns false, so the spin box still takes or
  // refuses the key on its own. For example, with a last game of 250, "25" plus the key 7 gives
  // 257, and the note is shown for 4 seconds.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QSpinBox*>(watched);
    if (!box || event->type() != QEvent::KeyPress) return false;
    const QString key = static_cast<QKeyEvent*>(event)->text();
    // Only single digit keys are checked; Backspace, the arrows and other keys pass untouched.
    if (key.size() != 1 || !key.front().isDigit()) return false;
    const QLineEdit* edit = box->findChild<QLineEdit*>();
    if (!edit) return false;
    QString typed = edit->text();
    if (edit->hasSelectedText()) {
      typed.replace(edit->selectionStart(), static_cast<qsizetype>(edit->selectedText().size()), key);
    } else {
      typed.insert(edit->cursorPosition(), key);
    }
    bool ok = false;
    const qlonglong number = typed.toLongLong(&ok);
    if (ok && number > maximum_) {
      // Placed at the box's lower-left corner, converted to screen coordinates.
      QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
                         QStringLiteral("No game %1: the last is %2").arg(number).arg(maximum_), box, {}, 4000);
    }
    return false;
  }

 private:
  int maximum_;
};

}  // namespace

// QInputDialog holds an int, so both the range's top and the starting value are capped. A count of
// three billion becomes the int maximum, and a current game past the top starts at the top.
std::optional<int64_t> AskGameNumber(QWidget* parent, int64_t gameCount, int64_t current) {
  const int maximum = static_cast<int>(std::min<int64_t>(gameCount, std::numeric_limits<int>::max()));
  QInputDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Go to game"));
  dialog.setLabelText(QStringLiteral("Go to game (1–%1)").arg(maximum));
  dialog.setIntRange(1, maximum);
  dialog.setIntValue(static_cast<int>(std::min<int64_t>(current, maximum)));
  // The note lives on the stack for the whole exec() call. It is installed only if the dialog's
  // spin box is found.
  PastTheEndNote note(maximum);
  if (auto* box = dialog.findChild<QSpinBox*>()) box->installEventFilter(&note);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.intValue();
}

// The combo box is editable, so a name outside the list can be typed. The start index is current's
// position; when current is empty or absent, indexOf gives -1 and std::max turns it into 0, the
// first item.
std::optional<QString> AskCodePage(QWidget* parent, const QStringList& names, const QString& current) {
  QStringList items = names;
  // A code page typed earlier and not in the list is offered again.
  if (!current.isEmpty() && !items.contains(current)) items.prepend(current);
  bool ok = false;
  const QString chosen =
      QInputDialog::getItem(parent, QStringLiteral("Name encoding"),
                            QStringLiteral("Code page of the names in the log (any 8-bit code page iconv knows):"),
                            items, std::max<int>(0, static_cast<int>(items.indexOf(current))), true, &ok);
  // Only a cancel gives nothing. An accepted empty text is returned as it is, and ChooseEncoding
  // is the one that drops it.
  if (!ok) return std::nullopt;
  return chosen;
}

void ShowUnknownEncoding(QWidget* parent, const QString& why) {
  QMessageBox::warning(parent, QStringLiteral("Name encoding"),
                       QStringLiteral("Names cannot be read in this encoding: %1.\n\n"
                                      "The name encoding stays as it was.")
                           .arg(why));
}

// No is the default button, so pressing Return keeps the log that is shown.
bool AskOpenInstead(QWidget* parent, const QString& path) {
  return QMessageBox::question(parent, kDialogTitle, QStringLiteral("Open %1 instead?").arg(NativePath(path)),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void ShowCannotRead(QWidget* parent, const QString& path, const QString& reason) {
  QMessageBox::warning(parent, kDialogTitle,
                       QStringLiteral("The file cannot be read:\n%1\n\n%2").arg(NativePath(path), reason));
}

void ShowNoGames(QWidget* parent, const QString& path) {
  // Showing "game 1 of 0" with empty texts would pass a failure off as a
  // result: say what happened instead.
  QMessageBox box(QMessageBox::Information, kDialogTitle, QStringLiteral("No games found in %1.").arg(NativePath(path)),
                  QMessageBox::Ok, parent);
  box.setInformativeText(
      QStringLiteral("Fragtally reads the log a game server writes, in which every game starts with an "
                     "InitGame line. This file has no such line."));
  box.exec();
}

// When changed is true, the message says only that, and problem is not shown.
void ShowReadProblem(QWidget* parent, const QString& path, bool changed, const QString& problem, bool gamesRead) {
  const QString what = changed ? QStringLiteral("%1 changed while it was read.").arg(NativePath(path))
                               : QStringLiteral("%1 could not be read to its end: %2.").arg(NativePath(path), problem);
  QMessageBox box(QMessageBox::Warning, kDialogTitle, what, QMessageBox::Ok, parent);
  box.setInformativeText(gamesRead ? QStringLiteral("The games shown are those read before.")
                                   : QStringLiteral("No game was read before."));
  box.exec();
}

void ShowUntallied(QWidget* parent, const QString& path, int64_t game) {
  QMessageBox box(QMessageBox::Warning, kDialogTitle,
                  QStringLiteral("%1 changed after it was read: the kills of game %2 cannot be counted.")
                      .arg(NativePath(path))
                      .arg(game),
                  QMessageBox::Ok, parent);
  box.setInformativeText(QStringLiteral("Open the log again to count them."));
  box.exec();
}

// Made on the heap and shown without exec(), so this function returns at once. WA_DeleteOnClose
// frees the box when it is closed.
void ShowKeyList(QWidget* parent, const WindowActions& actions) {
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Keys"), actions.KeysTable(), QMessageBox::Close,
                              parent);
  box->setTextFormat(Qt::RichText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

// grab() renders the window and its controls. The PNG bytes go under image/png for programs that
// read that type; the caller owns the returned data.
QMimeData* WindowPicture(QWidget* window) {
  const QImage picture = window->grab().toImage();
  auto* mime = new QMimeData;
  mime->setImageData(picture);
  mime->setData(QStringLiteral("image/png"), PngBytes(picture));
  return mime;
}
