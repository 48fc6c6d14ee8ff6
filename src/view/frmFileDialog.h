#pragma once

// An empty window that is never shown. It exists only to own the open-file
// dialog: winId() creates its native window hidden, and deleting the object
// destroys it again.

#include <QWidget>

class frmFileDialog : public QWidget {
  Q_OBJECT

 public:
  explicit frmFileDialog(QWidget* parent = nullptr);
};
