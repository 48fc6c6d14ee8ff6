#pragma once

// What the window program's tests share besides the project's test support
// (TestLogs.h): writing logs, the one fixture (settings of the tests' own,
// a shell with its window shown, and the open dialog answered by a double),
// and answering the dialogs the program opens whenever they show.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AppShell.h"
#include "Funkce.h"
#include "Settings.h"
#include "TestLogs.h"
#include "frmFileDialog.h"
#include "frmMain.h"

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

// What the open dialog's double saw on its last call.
struct DialogCall {
  int calls = 0;
  QPointer<QWidget> owner;
  bool ownerIsFileDialogWindow = false;
  QString title, folder, filter;
};

// The fixture of the window's tests, as members of the test class: Init()
// in init(), Cleanup() in cleanup().
class ShellFixture {
 protected:
  // Each test starts as a first run: settings of its own (following as
  // given, or as by default), a fresh shell with its window shown, the
  // dialog answering answer_.
  bool Init(std::optional<bool> follow) {
    if (!dir_.isValid()) return false;
    dialog_ = {};
    answer_.clear();
    answers_.clear();
    SetOpenDialogForTesting([this](QWidget* owner, const QString& title, const QString& folder, const QString& filter) {
      ++dialog_.calls;
      dialog_.owner = owner;
      dialog_.ownerIsFileDialogWindow = qobject_cast<frmFileDialog*>(owner) != nullptr && owner->isHidden();
      dialog_.title = title;
      dialog_.folder = folder;
      dialog_.filter = filter;
      return answers_.isEmpty() && !answer_.isEmpty() ? QStringList{answer_} : answers_;
    });
    QFile::remove(dir_.filePath("settings.conf"));
    settings_ = std::make_unique<Settings>(dir_.filePath("settings.conf"));
    if (follow) settings_->setFollow(*follow);
    shell_ = std::make_unique<AppShell>(settings_.get());
    shell_->Start();
    return QTest::qWaitForWindowExposed(shell_->window());
  }

  void Cleanup() {
    shell_.reset();
    settings_.reset();
    SetOpenDialogForTesting({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A file in the tests' folder (folders made as needed); empty on failure.
  QString Write(const QString& name, const std::string& text) {
    const QString path = dir_.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFile(path, text) ? path : QString();
  }

  // Answers the next dialog with path, clicks the open button, and waits
  // until the read is over (or the window is gone).
  void Open(const QString& path) {
    answer_ = path;
    QTest::mouseClick(shell_->window()->cmdOpenFile, Qt::LeftButton);
    answer_.clear();
    WaitForRead();
  }

  // The read runs on while the window takes its events; a slow build reads
  // a few megabytes in seconds.
  bool WaitForRead() {
    return QTest::qWaitFor([this] { return !shell_->analysing(); }, 60000);
  }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Keys go to the active window; a dialog that just closed may have left
    // none active.
    QApplication::setActiveWindow(shell_->window());
    QTest::keyClick(shell_->window(), static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
  }

  QTemporaryDir dir_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<AppShell> shell_;
  DialogCall dialog_;
  QString answer_;
  QStringList answers_;  // several files chosen at once; answer_ is one
};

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
