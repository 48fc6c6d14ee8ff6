// The program shell: start-up, the open-log dialog and the four commands,
// with the file dialog replaced by a double that answers a set path.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "AppShell.h"
#include "AppTestSupport.h"
#include "FileNames.h"
#include "Funkce.h"
#include "Settings.h"
#include "frmFileDialog.h"
#include "frmMain.h"

namespace {

// The full window title, compared exactly in every start-state check.
const QString kCaption = QStringLiteral("Fragtally by Dromlin (www.dromlin.example) ver. 0.84");

// Finds the first visible top-level widget of type T, waiting for it.
template <typename T>
T* WaitForTopLevel() {
  // The loop keeps overwriting found, so when several widgets match, the last one in
  // topLevelWidgets order wins. The search is retried for up to five seconds, and nullptr comes
  // back if nothing showed in that time.
  T* found = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) found = t;
        }
        return found != nullptr;
      },
      5000);
  return shown ? found : nullptr;
}

using MessageBoxAnswer = test::Answer<QMessageBox>;

}  // namespace

// Qt test slots run in declaration order. Each test slot is wrapped by init(), which gives it
// fresh settings and a shown shell, and by cleanup(), which tears them down. The _data slots feed
// rows to the slot of the same name.
class TestAppShell : public QObject, public test::ShellFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void filterConversion_data();
  void filterConversion();
  void startUp();
  void realDialogSettings();
  void cancelChangesNothing();
  void steppingThroughGames();
  void logsWithoutGames_data();
  void logsWithoutGames();
  void restartThenSecondLog();
  void progressDuringPass();
  void restartDuringPass();
  void closeDuringPass();
  void unreadableFile_data();
  void unreadableFile();
  void droppedLogOpens();
  void namesThatAreNotUtf8();
  void realLog();

 private:
  // Goes through the open button with the dialog double answering path, the same as a user pick.
  void OpenThroughDialog(const QString& path) { Open(path); }
  // Asks whether the widget would show within the window, whatever the window's own state, so
  // checks hold while the window is covered or not yet exposed.
  bool Visible(QWidget* w) const { return w->isVisibleTo(shell_->window()); }
  void ExpectStartState(frmMain* w);

  // A log of several megabytes, written once for the whole run. It is used where a read must last
  // long enough to be watched or interrupted.
  QString bigLog_;
};

void TestAppShell::initTestCase() {
  QVERIFY(dir_.isValid());
  // Long enough for the pass to run many progress ticks even unoptimised.
  std::string big;
  while (big.size() < (6u << 20)) big += test::Game("mp_big", 30, 2000);
  bigLog_ = Write("big.log", big);
  QVERIFY(!bigLog_.isEmpty());
}

// No follow value is given, so the settings default stays.
void TestAppShell::init() { QVERIFY(Init(std::nullopt)); }

void TestAppShell::cleanup() { Cleanup(); }

void TestAppShell::ExpectStartState(frmMain* w) {
  QVERIFY(w->isVisible());
  QCOMPARE(w->windowTitle(), kCaption);
  QVERIFY(w->cmdOpenFile->isVisibleTo(w));
  // At start only the open button shows: the restart, the game-stepping buttons and the file and
  // game labels are hidden.
  for (QWidget* hidden : {static_cast<QWidget*>(w->cmdRestart), static_cast<QWidget*>(w->cmdHraPred),
                          static_cast<QWidget*>(w->cmdHraDalsi), static_cast<QWidget*>(w->lblSoubor),
                          static_cast<QWidget*>(w->lblSouborL), static_cast<QWidget*>(w->lblHra)}) {
    QVERIFY2(!hidden->isVisibleTo(w), qPrintable(hidden->objectName()));
  }
  QCOMPARE(shell_->session().GameCount(), 0);
  QCOMPARE(shell_->session().LogPath(), std::string());
}

void TestAppShell::filterConversion_data() {
  // Columns: the filter as given, its form after CloseFilterList, and the Qt name-filter string
  // made from it.
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("closed");
  QTest::addColumn<QString>("qtFilter");
  QTest::newRow("the program's filter") << "server LOG file (*.log)|*.log"
                                        << "server LOG file (*.log)|*.log|"
                                        << "server LOG file (*.log)";
  QTest::newRow("already closed") << "server LOG file (*.log)|*.log|"
                                  << "server LOG file (*.log)|*.log|"
                                  << "server LOG file (*.log)";
  // The patterns missing from the description are joined by spaces and added in parentheses;
  // several entries are joined by ";;".
  QTest::newRow("patterns not in the description") << "Logs|*.log;*.txt"
                                                   << "Logs|*.log;*.txt|"
                                                   << "Logs (*.log *.txt)";
  QTest::newRow("two entries") << "Logs (*.log)|*.log|All files|*.*"
                               << "Logs (*.log)|*.log|All files|*.*|"
                               << "Logs (*.log);;All files (*.*)";
  QTest::newRow("description names other patterns") << "Logs (*.txt)|*.log"
                                                    << "Logs (*.txt)|*.log|"
                                                    << "Logs (*.txt) (*.log)";
  QTest::newRow("no description") << "|*.log"
                                  << "|*.log|"
                                  << "(*.log)";
  QTest::newRow("description without pattern") << "Logs"
                                               << "Logs|"
                                               << "";
  QTest::newRow("empty") << ""
                         << "|"
                         << "";
}

void TestAppShell::filterConversion() {
  QFETCH(QString, filter);
  QFETCH(QString, closed);
  QFETCH(QString, qtFilter);
  // Changes filter in place, adding one closing '|' only where it is missing.
  CloseFilterList(filter);
  QCOMPARE(filter, closed);
  QCOMPARE(QtFilterFromList(filter), qtFilter);
}

void TestAppShell::startUp() {
  frmMain* w = shell_->window();
  ExpectStartState(w);
  QCOMPARE(shell_->session().VersionText(), std::string("0.84"));
  const QString appPath = QString::fromStdString(shell_->session().AppPath());
  QCOMPARE(appPath, QCoreApplication::applicationDirPath());
  // The application path carries no trailing slash, so callers can append "/name" themselves.
  QVERIFY(!appPath.endsWith('/'));
  QVERIFY(!w->DefaultLevelshot.isNull());
  // At start the picture box shows the default level picture.
  QCOMPARE(w->DefaultLevelshot.toImage(), w->imgLevelshot->picture().toImage());
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->cmdOpenFile));
}

void TestAppShell::realDialogSettings() {
  // The real dialog, closed by a timer once it shows: title, folder, the one
  // filter entry, existing files only, and the hidden owner as its parent.
  SetOpenDialogForTesting({});
  QString title, folder;
  QStringList filters;
  // These start values differ from the expected ones, so a dialog that never showed fails the
  // checks below instead of passing by default.
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QFileDialog::AcceptMode accept = QFileDialog::AcceptSave;
  QFileDialog::ViewMode view = QFileDialog::List;
  QPointer<QWidget> owner;
  bool ownerHidden = false;
  QPoint dialogCentre;
  // The lambda runs from the event loop that the modal dialog runs once the click opens it. It
  // reads the dialog's settings and rejects it. The checks below rely on the click returning only
  // after that.
  QTimer::singleShot(0, this, [&] {
    QFileDialog* dialog = WaitForTopLevel<QFileDialog>();
    if (!dialog) return;
    title = dialog->windowTitle();
    folder = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    mode = dialog->fileMode();
    accept = dialog->acceptMode();
    view = dialog->viewMode();
    owner = dialog->parentWidget();
    ownerHidden = owner && owner->isHidden();
    dialogCentre = dialog->geometry().center();
    dialog->reject();
  });
  QTest::mouseClick(shell_->window()->cmdOpenFile, Qt::LeftButton);
  QCOMPARE(title, QString("Open LOG file"));
  QCOMPARE(folder, QDir::homePath());  // the first time
  QCOMPARE(filters, QStringList({"Server logs (*.log *.log.[0-9]* *.gz)", "All files (*)"}));
  QCOMPARE(view, QFileDialog::Detail);
  QCOMPARE(mode, QFileDialog::ExistingFiles);  // several files are a season
  QCOMPARE(accept, QFileDialog::AcceptOpen);
  QVERIFY(ownerHidden);
  // The hidden owner window is deleted once the dialog is done, so the QPointer has become null.
  QVERIFY(owner.isNull());  // the owner window is gone after the dialog
  // The dialog's centre must lie within 40 pixels, by Manhattan distance, of the main window's
  // centre.
  const QPoint offCentre = dialogCentre - shell_->window()->geometry().center();
  QVERIFY2(offCentre.manhattanLength() < 40, qPrintable(QString("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
  ExpectStartState(shell_->window());
}

void TestAppShell::cancelChangesNothing() {
  // An empty answer leaves both answer_ and answers_ empty, so the double returns an empty list,
  // which the shell takes as a cancel.
  OpenThroughDialog(QString());
  QCOMPARE(dialog_.calls, 1);
  QVERIFY(dialog_.ownerIsFileDialogWindow);
  QVERIFY(dialog_.owner.isNull());  // destroyed after the dialog
  QCOMPARE(dialog_.title, QString("Open LOG file"));
  QCOMPARE(dialog_.folder, QDir::homePath());
  // The double receives the filters already joined into one Qt string.
  QCOMPARE(dialog_.filter, QString("Server logs (*.log *.log.[0-9]* *.gz);;All files (*)"));
  ExpectStartState(shell_->window());

  // The open button still works after a cancel.
  OpenThroughDialog(Write("one.log", test::Game("mp_one", 2)));
  QCOMPARE(dialog_.calls, 2);
  QCOMPARE(shell_->window()->lblHra->text(), QString("Games in log: 1/1"));
}

void TestAppShell::steppingThroughGames() {
  OpenThroughDialog(
      Write("four.log", test::Game("mp_a", 2) + test::Game("mp_b", 3) + test::Game("mp_c", 4) + test::Game("mp_d", 5)));
  frmMain* w = shell_->window();
  QVERIFY(!Visible(w->cmdOpenFile));
  QVERIFY(Visible(w->cmdRestart));
  QCOMPARE(w->lblSouborL->text(), QString("LOG FILE:"));
  QCOMPARE(w->lblSoubor->text(), QString("four.log"));

  const char* maps[] = {"mp_a", "mp_b", "mp_c", "mp_d"};
  auto expectGame = [&](int g) {
    QCOMPARE(shell_->session().CurrentGame(), g);
    QCOMPARE(w->lblHra->text(), QString("Games in log: %1/4").arg(g));
    QCOMPARE(w->lblGameInfoMapname->text(), QString(maps[g - 1]));
    QCOMPARE(w->lblPocHracu->text(), QString::number(g + 1));
    QCOMPARE(Visible(w->cmdHraPred), g > 1);
    QCOMPARE(Visible(w->cmdHraDalsi), g < 4);
  };
  expectGame(1);
  for (int g = 2; g <= 4; ++g) {
    QTest::mouseClick(w->cmdHraDalsi, Qt::LeftButton);
    expectGame(g);
  }
  for (int g = 3; g >= 1; --g) {
    QTest::mouseClick(w->cmdHraPred, Qt::LeftButton);
    expectGame(g);
  }
  // A click that comes after its button was hidden (queued before the
  // display hid it) goes nowhere: no game 0, no game 5.
  shell_->cmdHraPred_Click();
  expectGame(1);
  shell_->GoToGame(4);
  // QTRY because the display may catch up only through the event loop after GoToGame.
  QTRY_COMPARE(w->lblHra->text(), QString("Games in log: 4/4"));
  shell_->cmdHraDalsi_Click();
  expectGame(4);
}

void TestAppShell::logsWithoutGames_data() {
  QTest::addColumn<QByteArray>("bytes");
  // Player and kill lines with no game opening before them, so no game is counted.
  QTest::newRow("no InitGame line") << QByteArray(
      "  0:01 J;0;1;Early\n  0:02 K;0;1;a;V;0;1;b;A;gun;10;MOD_RIFLE;head\n");
  QTest::newRow("empty file") << QByteArray();
  // The length is passed so the bytes after the embedded zero bytes are kept.
  QTest::newRow("a binary") << QByteArray(
      "\x7f"
      "ELF\x02\x01\x01\0\0\0\0\0\xff\xfe\n\0InitGam",
      24);
}

void TestAppShell::logsWithoutGames() {
  // Not "game 1 of 0" with empty texts: a message saying what was found,
  // then the start window, ready for another file.
  QFETCH(QByteArray, bytes);
  // Not followed: a followed log waits for its first game (TestStaying).
  settings_->setFollow(false);
  const QString path = Write("nogames.log", bytes.toStdString());
  QString message, hint;
  bool startBehind = false;
  // The answer polls for the message box while OpenThroughDialog waits, records its texts and what
  // the window behind it shows, then closes it.
  MessageBoxAnswer answer([&](QMessageBox* box) {
    message = box->text();
    hint = box->informativeText();
    // Behind the message: the start window, not the progress of the read.
    frmMain* w = shell_->window();
    startBehind = w && w->isVisible() && Visible(w->cmdOpenFile) && !Visible(w->lblSouborL) && !Visible(w->lblSoubor);
    box->accept();
  });
  OpenThroughDialog(path);
  // The path is shown with the platform's separators.
  QCOMPARE(message, QString("No games found in %1.").arg(QDir::toNativeSeparators(path)));
  QVERIFY2(hint.contains("game server"), qPrintable(hint));
  QVERIFY(startBehind);
  QVERIFY(QTest::qWaitForWindowExposed(shell_->window()));
  ExpectStartState(shell_->window());

  OpenThroughDialog(Write("good.log", test::Game("mp_good", 2)));
  QCOMPARE(shell_->window()->lblHra->text(), QString("Games in log: 1/1"));
}

void TestAppShell::restartThenSecondLog() {
  OpenThroughDialog(Write("first.log", test::Game("mp_first", 6, 10) + test::Game("mp_first2", 3)));
  QPointer<frmMain> old = shell_->window();
  QCOMPARE(old->lblHra->text(), QString("Games in log: 1/2"));

  QTest::mouseClick(old->cmdRestart, Qt::LeftButton);
  frmMain* w = shell_->window();
  // Restart builds a new window. The old one is hidden at once and deleted later, which QTRY waits
  // for.
  QVERIFY(w != old);
  QVERIFY(old.isNull() || old->isHidden());
  QTRY_VERIFY(old.isNull());
  QVERIFY(QTest::qWaitForWindowExposed(w));
  ExpectStartState(w);
  QCOMPARE(shell_->session().VersionText(), std::string("0.84"));
  QCOMPARE(QString::fromStdString(shell_->session().AppPath()), QCoreApplication::applicationDirPath());
  QVERIFY(!w->DefaultLevelshot.isNull());

  OpenThroughDialog(Write("second.log", test::Game("mp_second", 2, 1)));
  QCOMPARE(shell_->session().GameCount(), 1);
  QCOMPARE(w->lblHra->text(), QString("Games in log: 1/1"));
  QCOMPARE(w->lblSoubor->text(), QString("second.log"));
  QCOMPARE(w->lblGameInfoMapname->text(), QString("mp_second"));
  QCOMPARE(w->lblPocHracu->text(), QString("2"));
  // Player rows from the earlier six-player log must not linger once the two-player log is shown.
  QVERIFY(!Visible(w->txtJmeno(3)));               // the first log's six players are gone
  QCOMPARE(w->lblFragy(2)->text(), QString("1"));  // P0 killed P1 once
  QCOMPARE(w->lblFragy(32 + 1)->text(), QString());
}

void TestAppShell::progressDuringPass() {
  // The window's state as the pass lets it process events: the labels, the
  // buttons, and the percentages shown one after the other.
  frmMain* w = shell_->window();
  QStringList seen;
  // Starts true and is ANDed at each sample, so a single sample with the wrong buttons fails the
  // test.
  bool buttonsSwapped = true;
  const auto sample = [&] {
    if (!shell_->analysing()) return;
    if (w->lblSouborL->text() != "ANALYZING:" || !Visible(w->lblSouborL) || !Visible(w->lblSoubor)) {
      seen.append("labels wrong: " + w->lblSouborL->text());
    }
    buttonsSwapped = buttonsSwapped && !Visible(w->cmdOpenFile) && Visible(w->cmdRestart);
    // Only changes of the progress text are recorded, so seen holds the sequence of distinct
    // percentages shown.
    if (seen.isEmpty() || seen.last() != w->lblSoubor->text()) seen.append(w->lblSoubor->text());
  };
  QTimer sampler;
  connect(&sampler, &QTimer::timeout, this, sample);
  // A zero-interval timer fires whenever the pass lets the event loop run, sampling the window
  // mid-read.
  sampler.start(0);
  answer_ = bigLog_;
  QTest::mouseClick(w->cmdOpenFile, Qt::LeftButton);
  // Samples once straight after the click, in case the whole read finishes before the timer fires.
  sample();  // as the read starts
  QVERIFY(WaitForRead());
  sampler.stop();

  // A fast build may finish the read within its first step.
  QVERIFY(!seen.isEmpty());
  QCOMPARE(seen.first(), QString("00%"));
  QVERIFY(buttonsSwapped);
  int last = -1;
  for (const QString& text : seen) {
    QVERIFY2(QRegularExpression("^\\d\\d%$").match(text).hasMatch(), qPrintable(text));
    const int percent = text.left(2).toInt();
    // The percentages must never go down, and the pass must not show 100% before the file name
    // replaces the progress.
    QVERIFY2(percent >= last && percent < 100, qPrintable(seen.join(' ')));
    last = percent;
  }
  QCOMPARE(w->lblSouborL->text(), QString("LOG FILE:"));
  QCOMPARE(w->lblSoubor->text(), QString("big.log"));
}

void TestAppShell::restartDuringPass() {
  QPointer<frmMain> old = shell_->window();
  bool kept = false, hidden = false, showedNothing = false;
  // Comes before the read's first piece, which waits for the event loop.
  QTimer::singleShot(0, old->cmdRestart, [&] {
    QTest::mouseClick(old->cmdRestart, Qt::LeftButton);
    // Deleted only once control is back in the event loop.
    kept = !old.isNull();
    hidden = kept && old->isHidden();
    showedNothing = kept && !old->lblHra->isVisibleTo(old);  // the abandoned read shows nothing
  });
  OpenThroughDialog(bigLog_);

  frmMain* w = shell_->window();
  QVERIFY(w != old);
  QVERIFY(kept);
  QVERIFY(hidden);
  QVERIFY(showedNothing);
  // Fewer than 1000 bytes read shows the pass stopped at its first check instead of reading to the
  // end.
  QVERIFY(shell_->bytesReadByLastPass() < 1000);  // stopped at once, not at the end
  QTRY_VERIFY(old.isNull());
  QVERIFY(QTest::qWaitForWindowExposed(w));
  ExpectStartState(w);

  OpenThroughDialog(Write("after.log", test::Game("mp_after", 3)));
  QCOMPARE(w->lblHra->text(), QString("Games in log: 1/1"));
}

void TestAppShell::closeDuringPass() {
  QPointer<frmMain> old = shell_->window();
  bool kept = false, closed = false, showedNothing = false;
  // Closing the window mid-read must stop the pass and leave the shell with no window.
  QTimer::singleShot(0, old, [&] {
    old->close();
    kept = !old.isNull();
    closed = kept && !old->isVisible();
    showedNothing = kept && !old->lblHra->isVisibleTo(old);
  });
  OpenThroughDialog(bigLog_);

  QVERIFY(shell_->window() == nullptr);
  QVERIFY(!shell_->analysing());
  QVERIFY(kept);
  QVERIFY(closed);
  QVERIFY(showedNothing);
  QVERIFY(shell_->bytesReadByLastPass() < 1000);
  QTRY_VERIFY(old.isNull());
}

void TestAppShell::unreadableFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("reason");
  // Each row pairs a kind of path that cannot be read with a reason text the message must contain.
  QTest::newRow("directory") << "directory"
                             << "Is a directory";
  QTest::newRow("vanished") << "vanished"
                            << "No such file or directory";
  QTest::newRow("no permission") << "no permission"
                                 << "Permission denied";
  QTest::newRow("a pipe") << "pipe"
                          << "not a regular file";
}

void TestAppShell::unreadableFile() {
  QFETCH(QString, kind);
  QFETCH(QString, reason);
  QString path;
  if (kind == "directory") {
    path = dir_.filePath("folder.log");
    QVERIFY(QDir().mkpath(path));
  } else if (kind == "vanished") {
    path = Write("vanished.log", test::Game("mp_gone", 2));
    QVERIFY(QFile::remove(path));
  } else if (kind == "pipe") {
    // Opening a pipe for reading would wait for a writer, and reading it
    // for its end: the window must not.
    path = dir_.filePath("pipe.log");
    // A named pipe with no writer: the read must refuse it rather than block the window.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
  } else {
    // File permissions do not stop root, so this row cannot fail to open as root.
    if (geteuid() == 0) QSKIP("root reads a file whatever its permissions");
    path = Write("locked.log", test::Game("mp_locked", 2));
    // Empty permissions take every read right away from the file.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
  }

  QString message;
  // The message box is modal and shows while OpenThroughDialog is still running, so it is found
  // and closed from a queued call that polls for it.
  QTimer::singleShot(0, this, [&] {
    if (QMessageBox* box = WaitForTopLevel<QMessageBox>()) {
      message = box->text();
      box->accept();
    }
  });
  OpenThroughDialog(path);
  QVERIFY2(message.contains(path), qPrintable(message));
  QVERIFY2(message.contains(reason), qPrintable(message));
  ExpectStartState(shell_->window());

  // The user can pick another file at once.
  OpenThroughDialog(Write("good.log", test::Game("mp_good", 2)));
  QCOMPARE(shell_->window()->lblHra->text(), QString("Games in log: 1/1"));
}

void TestAppShell::namesThatAreNotUtf8() {
  // A name with a byte that is not UTF-8, as the command line, a drop or a
  // platform dialog hands it over: the file opens.
  const QByteArray bytes = QFile::encodeName(dir_.path()) + "/bad\xffname.log";
  {
    const std::string log = test::Game("mp_a", 2) + test::Game("mp_b", 2);
    // The file is written through the standard library from the raw bytes, without Qt's name
    // conversion.
    std::ofstream(bytes.toStdString(), std::ios::binary) << log;
  }
  // Qt cannot list the name either, so the temporary folder could not
  // remove it.
  const std::unique_ptr<const char, void (*)(const char*)> remove(bytes.constData(),
                                                                  [](const char* name) { ::unlink(name); });
  // The name must survive the round trip from bytes to QString and back unchanged.
  QCOMPARE(FileNameToBytes(FileNameFromBytes(bytes)), bytes);
  Open(FileNameFromBytes(bytes));
  QCOMPARE(shell_->window()->lblHra->text(), QString("Games in log: 1/2"));

  QTest::mouseClick(shell_->window()->cmdRestart, Qt::LeftButton);
  QTRY_VERIFY(shell_->window() && shell_->window()->cmdOpenFile->isVisibleTo(shell_->window()));
  frmMain* w = shell_->window();
  QMimeData mime;
  // The raw bytes are percent-encoded with '/' left as is, so the URL carries the exact byte that
  // is not UTF-8.
  mime.setUrls({QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))});
  const QPoint at(400, 300);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &enter);
  // A window takes a drop only after accepting the drag enter, so the enter is checked before the
  // drop is sent.
  QVERIFY(enter.isAccepted());
  QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &dropped);
  QTRY_COMPARE(w->lblHra->text(), QString("Games in log: 1/2"));
}

void TestAppShell::droppedLogOpens() {
  // Sends a drag enter and, only if it is accepted, the drop. It returns whether the enter was
  // accepted.
  auto drop = [&](const QString& path) {
    frmMain* w = shell_->window();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(400, 300);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    const bool accepted = enter.isAccepted();
    if (accepted) {
      QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &dropped);
    }
    return accepted;
  };
  frmMain* w = shell_->window();
  QVERIFY(drop(Write("dropped.log", test::Game("mp_a", 2) + test::Game("mp_b", 2))));
  QTRY_COMPARE(w->lblHra->text(), QString("Games in log: 1/2"));
  QCOMPARE(w->lblSoubor->text(), QString("dropped.log"));

  // On a window that shows a log, a drop asks first: No keeps the log.
  const QString another = Write("another.log", test::Game("mp_c", 2) + test::Game("mp_d", 2) + test::Game("mp_e", 2));
  QString question;
  {
    MessageBoxAnswer answer([&](QMessageBox* box) {
      question = box->text();
      box->button(QMessageBox::No)->click();
    });
    QVERIFY(drop(another));
    // The question shows after the drop returns, so the test waits until the box has been
    // answered.
    QTRY_COMPARE(answer.answered(), 1);
  }
  QCOMPARE(question, QString("Open %1 instead?").arg(QDir::toNativeSeparators(another)));
  QCOMPARE(shell_->window(), w);
  QCOMPARE(w->lblHra->text(), QString("Games in log: 1/2"));

  // Yes starts over with the dropped log, as a restart and an open would.
  MessageBoxAnswer yes([&](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  QVERIFY(drop(another));
  // Yes replaces the window, as a restart would, so the new window is awaited before its labels
  // are read.
  QTRY_VERIFY(shell_->window() != w);
  QTRY_COMPARE(shell_->window()->lblHra->text(), QString("Games in log: 1/3"));
  QCOMPARE(shell_->window()->lblSoubor->text(), QString("another.log"));
  QVERIFY(!Visible(shell_->window()->cmdOpenFile));
}

void TestAppShell::realLog() {
  std::string why;
  const std::filesystem::path folder = fragtally::test::RealLogsFolder(&why);
  // RealLogsFolder gives an empty path and a reason when no real logs are at hand; the test is
  // then skipped with that reason.
  if (folder.empty()) QSKIP(why.c_str());
  OpenThroughDialog(QString::fromStdString((folder / "lan-test2-tdm-ctf-dom-modded.log").string()));
  frmMain* w = shell_->window();
  QCOMPARE(w->lblHra->text(), QString("Games in log: 1/9"));
  // Eight clicks step from game 1 to game 9, where the next-game button hides.
  for (int g = 2; g <= 9; ++g) QTest::mouseClick(w->cmdHraDalsi, Qt::LeftButton);
  QCOMPARE(w->lblHra->text(), QString("Games in log: 9/9"));
  QVERIFY(!Visible(w->cmdHraDalsi));
}

// QTEST_MAIN makes the QApplication and runs the test slots. The moc file included below holds the
// meta-object code that Q_OBJECT needs.
QTEST_MAIN(TestAppShell)
#include "TestAppShell.moc"
