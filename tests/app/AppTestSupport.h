#pragma once

// What the window program's tests share besides the project's test support
// (TestLogs.h): writing logs, and answering the dialogs the program opens
// whenever they show.

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "TestLogs.h"

namespace test {

// One closed game on a map: players P0.. (ids 0..), kills in a ring.
inline std::string Game(const std::string& map, int players, int kills = 0) {
  return fragtally::test::LogBuilder().Game({.map = map, .players = players, .kills = kills});
}

inline bool WriteFile(const QString& path, const std::string& text, QIODevice::OpenMode mode = QIODevice::Truncate) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | mode)) return false;
  return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// Handles the next visible top-level widget of type T (a message box, an
// input dialog), whenever it shows: a timer looks for it again and again,
// so a pass that processes events before the dialog opens does not get in
// the way.
template <typename T>
class Answer : public QObject {
 public:
  explicit Answer(std::function<void(T*)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* t = qobject_cast<T*>(w);
        if (!t || !t->isVisible()) continue;
        timer_.stop();
        ++answered_;
        answer_(t);
        return;
      }
    });
    timer_.start();
  }
  int answered() const { return answered_; }

 private:
  std::function<void(T*)> answer_;
  QTimer timer_;
  int answered_ = 0;
};

}  // namespace test
