#pragma once

#include <QKeyEvent>
#include <QTreeView>

#include <functional>

// A tree view where Return or Enter on a row calls onReturn: the view's own
// activation depends on the platform's style, the season windows' lists
// must not.
class ReturnTreeView : public QTreeView {
 public:
  using QTreeView::QTreeView;
  std::function<void(const QModelIndex&)> onReturn;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid() && onReturn) {
      onReturn(currentIndex());
      return;
    }
    QTreeView::keyPressEvent(event);
  }
};
