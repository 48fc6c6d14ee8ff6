#pragma once

// What reaches the main window besides its buttons and keys: the mouse
// wheel (a game per notch), a right click (the context menu), a dropped
// file, and the window being closed. The filter only turns these events
// into signals; the window decides what they do.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class WindowInput : public QObject {
  Q_OBJECT

 public:
  // steps: whether wheel steps act now; drops: whether a file may be
  // dropped now.
  WindowInput(QWidget* window, std::function<bool()> steps, std::function<bool()> drops);

 signals:
  // Games to step: positive forward (the wheel turned towards the user).
  void wheelSteps(int games);
  void menuRequested(const QPoint& globalPos);
  // Once the drop has finished, so the file manager that started the drag
  // is not kept waiting; several files in the order the drag listed them.
  void filesDropped(const QStringList& paths);
  void closing();
  // Escape that no control and no command used.
  void escaped();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::function<bool()> steps_;
  std::function<bool()> drops_;
  int wheelDelta_ = 0;
};
