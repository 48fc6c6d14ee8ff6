/*
 * A top-level window even with a parent, 312 by 213, with its design's title and icon.
 */
#include "frmFileDialog.h"

#include <QIcon>

frmFileDialog::frmFileDialog(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("frmFileDialog"));
  setWindowTitle(QStringLiteral("Form1"));
  setWindowIcon(QIcon(QStringLiteral(":/fragtally/star.png")));
  resize(312, 213);
}
