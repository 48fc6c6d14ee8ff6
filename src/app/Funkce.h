#pragma once

// The open-file dialog the open-log command asks for a file with.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class frmFileDialog;

// Rewrites filter in place to its closed form: description and pattern
// pairs separated by "|", with a "|" after the last pattern (one is appended
// when missing). "server LOG file (*.log)|*.log" becomes
// "server LOG file (*.log)|*.log|".
void CloseFilterList(QString& filter);

// Qt's filter form of a closed filter list: one "description (patterns)"
// entry per pair, entries joined by ";;". A description that already ends in
// its patterns in parentheses is kept as it is; otherwise the patterns
// (";"-separated in the list) are appended in parentheses, since that is
// where Qt reads them from. A description without a pattern is dropped.
QString QtFilterFromList(const QString& closedFilter);

// Asks for one or more existing files (several are a season), starting in
// initialFolder and showing only the files the filter lets through. The
// dialog is owned by the hidden owner window, so the main window is not its
// parent. filter is closed in place (see CloseFilterList). Returns the chosen
// files' full paths as the dialog lists them, or none when the user cancels.
QStringList ShowOpenDialog(frmFileDialog* owner, QString& filter, const QString& title, const QString& initialFolder);

// What ShowOpenDialog shows; tests put a double in place of the real dialog.
using OpenDialogFunction =
    std::function<QStringList(QWidget* owner, const QString& title, const QString& folder, const QString& qtFilter)>;

// An empty function brings the real dialog back.
void SetOpenDialogForTesting(OpenDialogFunction dialog);
