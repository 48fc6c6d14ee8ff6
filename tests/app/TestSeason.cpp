// Several logs opened as one season: the order they are read in, the three
// ways of opening them, the label of each game's log, stepping across logs,
// the recent entry and following the last log.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QtTest>

#include <string>

#include "AppShell.h"
#include "AppTestSupport.h"
#include "SeasonOrder.h"
#include "Session.h"
#include "Settings.h"
#include "frmMain.h"

// Tests how several logs become one season. SeasonOrder sorts the given paths, and the shell opens
// them from a command line call, the open dialog or a drag and drop; the season is then stepped
// through, reopened from the recent menu and followed while its last log grows. WriteSeason writes
// three logs with four games in all under season/. Drop feeds their URLs to the main window as a
// drag enter followed by a drop. Each test gets a fresh shell from Init(false).
class TestSeason : public QObject, public test::ShellFixture {
  Q_OBJECT

 private slots:
  void seasonOrder_data();
  void seasonOrder();
  void init() { QVERIFY(Init(false)); }
  void cleanup() { Cleanup(); }
  void opened_data();
  void opened();
  void steppingCrossesLogs();
  void recentSeasonIsOneEntry();
  void followingFollowsTheLastLog();
  void aMissingLogOpensNothing();

 private:
  frmMain* Window() const { return shell_->window(); }
  // Three logs of 1, 2 and 1 games, maps a1; b1, b2; c1.
  QStringList WriteSeason() {
    return {Write("season/a.log", test::Game("a1", 2)),
            Write("season/b.log", test::Game("b1", 2) + test::Game("b2", 3)),
            Write("season/c.log", test::Game("c1", 4))};
  }
  // Gives false if the window refuses the drag enter, and then no drop is sent. The mime data
  // lives on the stack, which is enough because sendEvent delivers each event before returning.
  bool Drop(const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    const QPoint at(400, 300);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window(), &dropped);
    return true;
  }
};

void TestSeason::seasonOrder_data() {
  QTest::addColumn<QStringList>("given");
  QTest::addColumn<QStringList>("ordered");
  QTest::newRow("by name") << QStringList{"/l/b.log", "/l/c.log", "/l/a.log"}
                           << QStringList{"/l/a.log", "/l/b.log", "/l/c.log"};
  // Rotation numbers order as numbers, not as text: .10.gz is oldest and the bare games.log
  // newest, and a .gz suffix does not change a file's place.
  QTest::newRow("a rotated set, oldest first")
      << QStringList{"/l/games.log", "/l/games.log.1", "/l/games.log.10.gz", "/l/games.log.2.gz", "/l/games.log.9"}
      << QStringList{"/l/games.log.10.gz", "/l/games.log.9", "/l/games.log.2.gz", "/l/games.log.1", "/l/games.log"};
  // Each set stays together in base-name order, with its rotated file before the current one.
  QTest::newRow("two sets") << QStringList{"/l/b.log", "/l/a.log.1", "/l/b.log.1", "/l/a.log"}
                            << QStringList{"/l/a.log.1", "/l/a.log", "/l/b.log.1", "/l/b.log"};
  // A date in the name is no rotation number: by name, so oldest first too.
  QTest::newRow("dated names") << QStringList{"/l/g.20240102", "/l/g.20240101"}
                               << QStringList{"/l/g.20240101", "/l/g.20240102"};
  // A duplicate path collapses to one entry.
  QTest::newRow("a file twice") << QStringList{"/l/a.log", "/l/a.log"} << QStringList{"/l/a.log"};
}

void TestSeason::seasonOrder() {
  QFETCH(QStringList, given);
  QFETCH(QStringList, ordered);
  QCOMPARE(SeasonOrder(given), ordered);
}

void TestSeason::opened_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("command line") << "command line";
  QTest::newRow("dialog") << "dialog";
  QTest::newRow("drop") << "drop";
}

void TestSeason::opened() {
  QFETCH(QString, how);
  const QStringList season = WriteSeason();
  // The dialog and a drop hand the files over in any order; the command
  // line's order is the user's.
  const QStringList shuffled{season[2], season[0], season[1]};
  // LogPaths must equal season in every case. For the dialog and the drop, whose input is shuffled
  // to c, a, b, the shell therefore has to reorder it to a, b, c.
  if (how == "command line") {
    shell_->OpenLogs(season);
  } else if (how == "dialog") {
    answers_ = shuffled;
    QTest::mouseClick(Window()->cmdOpenFile, Qt::LeftButton);
    QCOMPARE(dialog_.calls, 1);
  } else {
    QVERIFY(Drop(shuffled));
  }
  // QTRY_ waits for the first games to arrive, and WaitForRead then waits for reading to finish
  // before all four are counted.
  QTRY_VERIFY(shell_->session().HasGames());
  QVERIFY(WaitForRead());
  QCOMPARE(shell_->session().GameCount(), 4);
  QCOMPARE(shell_->session().LogPaths(), season);
  // After opening, the first game, a1 in a.log, is shown.
  QCOMPARE(Window()->lblSoubor->text(), QString("a.log"));
  QCOMPARE(Window()->lblGameInfoMapname->text(), QString("a1"));
}

void TestSeason::steppingCrossesLogs() {
  shell_->OpenLogs(WriteSeason());
  QVERIFY(WaitForRead());
  // After an open the focus is on the next-game button: Space steps, where
  // on RESET it threw the log away.
  QTRY_COMPARE(QApplication::focusWidget(), Window()->cmdHraDalsi);
  QTest::keyClick(Window()->cmdHraDalsi, Qt::Key_Space);
  QTRY_COMPARE(shell_->session().CurrentGame(), 2);
  QVERIFY(Window()->cmdOpenFile->isHidden());  // the log is still shown
  // Steps back to game 1, where the table walk below expects to start.
  shell_->cmdHraPred_Click();
  struct Shown {
    const char* log;
    const char* map;
    const char* games;
    bool previous, next;
  };
  // Games in log counts within the current log, so b.log's two games show 1/2 and 2/2 while the
  // season numbers run from 1 to 4. Previous is hidden only on game 1 and next only on game 4,
  // even across log boundaries.
  const Shown expected[] = {{"a.log", "a1", "Games in log: 1/1", false, true},
                            {"b.log", "b1", "Games in log: 1/2", true, true},
                            {"b.log", "b2", "Games in log: 2/2", true, true},
                            {"c.log", "c1", "Games in log: 1/1", true, false}};
  for (int g = 1; g <= 4; ++g) {
    const Shown& e = expected[g - 1];
    if (g > 1) shell_->cmdHraDalsi_Click();
    QCOMPARE(shell_->session().CurrentGame(), g);
    QCOMPARE(Window()->lblSoubor->text(), QString(e.log));
    QCOMPARE(Window()->lblGameInfoMapname->text(), QString(e.map));
    QCOMPARE(Window()->lblHra->text(), QString(e.games));
    QCOMPARE(!Window()->cmdHraPred->isHidden(), e.previous);
    QCOMPARE(!Window()->cmdHraDalsi->isHidden(), e.next);
  }
  // Stepping back from c1 crosses into b.log again.
  shell_->cmdHraPred_Click();
  QCOMPARE(Window()->lblSoubor->text(), QString("b.log"));
}

void TestSeason::recentSeasonIsOneEntry() {
  const QStringList season = WriteSeason();
  shell_->OpenLogs(season);
  QVERIFY(WaitForRead());
  // The whole season is stored as a single recent entry: one list of three paths.
  QCOMPARE(settings_->recentLogs(), QList<QStringList>{season});
  shell_->cmdRestart_Click();
  // unique_ptr deletes the returned menu when the test ends.
  std::unique_ptr<QMenu> menu(shell_->CreateContextMenu(Window()));
  QMenu* recent = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->menu() && a->text() == "Recent logs") recent = a->menu();
  }
  QVERIFY(recent);
  QCOMPARE(recent->actions().size(), 1);
  // The single entry is labelled by its last path plus a count, ending in c.log (3 logs). QVERIFY2
  // prints the full text on failure.
  QVERIFY2(recent->actions().at(0)->text().endsWith("c.log (3 logs)"), qPrintable(recent->actions().at(0)->text()));
  // Triggering the entry reopens all three logs in season order.
  recent->actions().at(0)->trigger();
  QTRY_COMPARE(shell_->session().GameCount(), 4);
  QVERIFY(WaitForRead());
  QCOMPARE(shell_->session().LogPaths(), season);
}

void TestSeason::followingFollowsTheLastLog() {
  settings_->setFollow(true);
  const QStringList season = WriteSeason();
  shell_->OpenLogs(season);
  QVERIFY(WaitForRead());
  // Only the last log is appended to. The new game c2 becomes season game 5 and the second game in
  // c.log, hence 2/2.
  QVERIFY(test::WriteFile(season.last(), test::Game("c2", 2), QIODevice::Append));
  QTRY_COMPARE_WITH_TIMEOUT(shell_->session().GameCount(), 5, 5000);
  shell_->GoToGame(5);
  QTRY_COMPARE(Window()->lblGameInfoMapname->text(), QString("c2"));
  QCOMPARE(Window()->lblSoubor->text(), QString("c.log"));
  QCOMPARE(Window()->lblHra->text(), QString("Games in log: 2/2"));
}

void TestSeason::aMissingLogOpensNothing() {
  QStringList season = WriteSeason();
  // The missing path sits in second place, yet the session ends up with no games: nothing from
  // a.log is kept either.
  season.insert(1, dir_.filePath("season/missing.log"));
  QString message;
  // Runs the lambda on the message box the shell shows, recording its text and accepting it.
  // answered() is expected to reach 1.
  test::Answer<QMessageBox> answer([&](QMessageBox* box) {
    message = box->text();
    box->accept();
  });
  shell_->OpenLogs(season);
  QTRY_COMPARE(answer.answered(), 1);
  QVERIFY2(message.contains("missing.log"), qPrintable(message));
  QVERIFY(!shell_->session().HasGames());
  // A visible cmdOpenFile means the window is back to showing no log, the opposite of the hidden
  // check in steppingCrossesLogs.
  QVERIFY(!Window()->cmdOpenFile->isHidden());
}

QTEST_MAIN(TestSeason)
#include "TestSeason.moc"
