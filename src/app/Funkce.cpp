/*
 * Turns a filter list of "|"-separated description and pattern pairs into Qt's ";;" filter string
 * and shows an open dialog for existing files, returning their local paths. ShowOpenDialog closes
 * the caller's filter in place, converts it, then calls either the function set through
 * SetOpenDialogForTesting or the real QFileDialog. That function lives in a function-local static,
 * so it stays in force across calls until an empty one is set.
 */
#include "Funkce.h"

#include <QFileDialog>
#include <QStringList>

#include "FileNames.h"
#include "frmFileDialog.h"

namespace {

QStringList RealOpenDialog(QWidget* owner, const QString& title, const QString& folder, const QString& qtFilter) {
  QFileDialog dialog(owner, title, folder, qtFilter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // Whole names, sizes and dates: rotated logs differ in little else.
  dialog.setViewMode(QFileDialog::Detail);
  if (dialog.exec() != QDialog::Accepted) return {};
  // A URL keeps a name's bytes where a platform dialog hands them over.
  QStringList chosen;
  for (const QUrl& url : dialog.selectedUrls()) {
    // URLs that give no local path are left out, so the list can be shorter than the selection.
    if (const QString path = LocalFileFromUrl(url); !path.isEmpty()) chosen.append(path);
  }
  return chosen;
}

// Starts as an empty std::function, so until something is set ShowOpenDialog uses RealOpenDialog.
OpenDialogFunction& DialogFunction() {
  static OpenDialogFunction dialog;
  return dialog;
}

}  // namespace

void CloseFilterList(QString& filter) {
  if (!filter.endsWith(QLatin1Char('|'))) filter.append(QLatin1Char('|'));
}

// "Logs|*.log;*.txt|" splits to "Logs", "*.log;*.txt" and ""; with the last field removed this
// yields "Logs (*.log *.txt)".
QString QtFilterFromList(const QString& closedFilter) {
  QStringList fields = closedFilter.split(QLatin1Char('|'));
  // Expects a closed list: on an unclosed one this would drop the last pattern instead.
  fields.removeLast();  // the empty text after the closing "|"
  QStringList entries;
  // A trailing description with no pattern after it fails i + 1 < size and is left out.
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    const QString patterns = fields[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
    if (patterns.isEmpty()) continue;
    QString description = fields[i].trimmed();
    const QString inParentheses = QLatin1Char('(') + patterns + QLatin1Char(')');
    if (description.isEmpty()) {
      description = inParentheses;
    } else if (!description.endsWith(inParentheses)) {
      description += QLatin1Char(' ') + inParentheses;
    }
    entries.append(description);
  }
  return entries.join(QStringLiteral(";;"));
}

QStringList ShowOpenDialog(frmFileDialog* owner, QString& filter, const QString& title, const QString& initialFolder) {
  // Asking for the native handle creates the owner's window, still hidden.
  if (owner) owner->winId();
  CloseFilterList(filter);
  const QString qtFilter = QtFilterFromList(filter);
  const OpenDialogFunction& dialog = DialogFunction();
  return dialog ? dialog(owner, title, initialFolder, qtFilter) : RealOpenDialog(owner, title, initialFolder, qtFilter);
}

void SetOpenDialogForTesting(OpenDialogFunction dialog) { DialogFunction() = std::move(dialog); }
