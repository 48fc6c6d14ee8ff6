#pragma once

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeView>

#include <functional>

// The season windows' lists: flat rows of even height, chosen whole, one at
// a time, with columns the user may move; Return or Enter on a row calls
// onReturn, since the view's own activation depends on the platform's style.
class ReturnTreeView : public QTreeView {
 public:
  explicit ReturnTreeView(QWidget* parent = nullptr) : QTreeView(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setSectionsMovable(true);
  }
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
