// Where the window stays and goes by itself: on the newest game of a
// followed log, waiting for a followed log's first game, back where the
// user was in a log opened again; opening another log while one is shown,
// and a game number past the end.

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolTip>
#include <QtTest>

#include <memory>
#include <string>

#include "AppShell.h"
#include "AppTestSupport.h"
#include "frmMain.h"

namespace {

// Every check that waits for the shell to notice text appended to a followed log uses this bound,
// so all such waits share one limit.
constexpr int kFollowTimeoutMs = 5000;

// A game whose closing line is not written yet.
std::string OpenGame(const std::string& map) {
  // Only the InitGame line and two joins are written, with no ShutdownGame line, so the game stays
  // open until a test appends the closing line itself.
  return "  0:00 InitGame: \\g_gametype\\dm\\mapname\\" + map + "\\\n  0:01 J;0;1;Anna\n  0:02 J;0;2;Bert\n";
}

}  // namespace

// Every test starts from Init(true), and the tests that need a log that is not followed switch
// follow off through settings_ themselves.
class TestStaying : public QObject, public test::ShellFixture {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(Init(true)); }
  void cleanup() { Cleanup(); }
  void newGamesAreShownFromTheLastGame_data();
  void newGamesAreShownFromTheLastGame();
  void theGameInProgressIsMarked();
  void aFollowedLogWithNoGameWaits_data();
  void aFollowedLogWithNoGameWaits();
  void aLogOpensWhereTheUserWas_data();
  void aLogOpensWhereTheUserWas();
  void openingAnotherLogAsks();
  void goToGamePastTheEndSaysSo();

 private:
  // lblHra reads "Games in log: current/total", and most checks here compare the whole string, so
  // a change to its wording breaks them all.
  QString GamesText() const { return shell_->window()->lblHra->text(); }
  // The old window is held in a QPointer so the comparison stays valid if the restart deletes it.
  // The helper waits until a different window exists and is exposed, because later clicks and keys
  // need the new window on screen.
  void Restart() {
    QPointer<frmMain> old = shell_->window();
    shell_->cmdRestart_Click();
    QTRY_VERIFY(shell_->window() && shell_->window() != old.data());
    QVERIFY(QTest::qWaitForWindowExposed(shell_->window()));
  }
};

// shown is the game the user is on before two games are appended, after is the game expected once
// the log has 5, and map is what lblGameInfoMapname then reads.
void TestStaying::newGamesAreShownFromTheLastGame_data() {
  QTest::addColumn<int>("shown");
  QTest::addColumn<int>("after");
  QTest::addColumn<QString>("map");
  // Two games come in at once: from the last game the window goes to the newest.
  QTest::newRow("on the last game") << 3 << 5 << "mp_e";
  // Off the last game the place does not move: on game 2 of 3 it stays at 2, and only the total
  // goes from 3 to 5.
  QTest::newRow("stepped back") << 2 << 2 << "mp_b";
  QTest::newRow("on the first game") << 1 << 1 << "mp_a";
}

void TestStaying::newGamesAreShownFromTheLastGame() {
  QFETCH(int, shown);
  QFETCH(int, after);
  QFETCH(QString, map);
  // Three finished games of two players each are in the file before it is opened, so the window
  // starts with 3 games.
  const QString path = Write("tail.log", test::Game("mp_a", 2) + test::Game("mp_b", 2) + test::Game("mp_c", 2));
  Open(path);
  shell_->GoToGame(shown);
  // GoToGame moves the place, but the label is drawn later from the event loop, so the check waits
  // for the text.
  QTRY_COMPARE(GamesText(), QString("Games in log: %1/3").arg(shown));
  // The games are appended rather than rewritten, so the followed log grows from 3 to 5 games:
  // mp_d becomes game 4 and mp_e game 5.
  QVERIFY(test::WriteFile(path, test::Game("mp_d", 2) + test::Game("mp_e", 3), QIODevice::Append));
  QTRY_COMPARE_WITH_TIMEOUT(GamesText(), QString("Games in log: %1/5").arg(after), kFollowTimeoutMs);
  QCOMPARE(shell_->window()->lblGameInfoMapname->text(), map);
  // The session's own place is checked as well as the label, so the window cannot only look as if
  // it moved.
  QCOMPARE(shell_->session().CurrentGame(), after);
}

void TestStaying::theGameInProgressIsMarked() {
  // Game 1 ends and game 2 has no closing line yet, so game 2 is the one in progress.
  const QString path = Write("live.log", test::Game("mp_a", 2) + OpenGame("mp_live"));
  Open(path);
  frmMain* w = shell_->window();
  shell_->GoToGame(2);
  QTRY_COMPARE(w->lblGameInfoMapname->text(), QString("mp_live"));
  QVERIFY2(w->lblGameInfo->toolTip().endsWith("(in progress)"), qPrintable(w->lblGameInfo->toolTip()));
  // An ended game is not in progress; the one being written is, on a line of its own.
  shell_->GoToGame(1);
  QTRY_COMPARE(w->lblGameInfoMapname->text(), QString("mp_a"));
  QVERIFY(!w->lblGameInfo->toolTip().contains("in progress"));

  // The closing line ends it.
  shell_->GoToGame(2);
  QTRY_VERIFY(w->lblGameInfo->toolTip().contains("(in progress)"));
  // Appending the ShutdownGame line ends game 2, and the followed log must drop its mark without
  // any step by the user.
  QVERIFY(test::WriteFile(path, "  5:00 ShutdownGame:\n", QIODevice::Append));
  QTRY_VERIFY_WITH_TIMEOUT(!w->lblGameInfo->toolTip().contains("in progress"), kFollowTimeoutMs);

  // Not followed, nothing is being played.
  QVERIFY(test::WriteFile(path, OpenGame("mp_next"), QIODevice::Append));
  // The open game appended after it becomes game 3, and the window moves to it because the user
  // was on the last game.
  QTRY_COMPARE_WITH_TIMEOUT(w->lblGameInfoMapname->text(), QString("mp_next"), kFollowTimeoutMs);
  QTRY_VERIFY(w->lblGameInfo->toolTip().contains("(in progress)"));
  // Turning follow off and on again removes and then restores the mark on the same game, so the
  // mark depends on follow as well as on the missing closing line.
  shell_->SetFollow(false);
  QTRY_VERIFY(!w->lblGameInfo->toolTip().contains("in progress"));
  shell_->SetFollow(true);
  QTRY_VERIFY(w->lblGameInfo->toolTip().contains("(in progress)"));
}

void TestStaying::aFollowedLogWithNoGameWaits_data() {
  // Each row is a followed log with no InitGame line yet: an empty file, and a file holding only a
  // separator line.
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("lines before any game") << QByteArray("  0:00 ------------------------------------\n");
}

void TestStaying::aFollowedLogWithNoGameWaits() {
  QFETCH(QByteArray, text);
  const QString path = Write("rotated.log", text.toStdString());
  // The answerer sits in a unique_ptr so it can be destroyed before the second part installs its
  // own. While it lives it rejects and counts any message box, and the check below requires that
  // none appeared.
  auto noMessage = std::make_unique<test::Answer<QMessageBox>>([](QMessageBox* box) { box->reject(); });
  Open(path);
  frmMain* w = shell_->window();
  // A followed log with no game shows the waiting text in place of the file name, hides the open
  // button and keeps restart reachable.
  QCOMPARE(w->lblSoubor->text(), QString::fromUtf8("Waiting for the first game…"));
  QVERIFY(!w->cmdOpenFile->isVisibleTo(w));
  QVERIFY(w->cmdRestart->isVisibleTo(w));
  QVERIFY(test::WriteFile(path, test::Game("mp_first", 2), QIODevice::Append));
  QTRY_COMPARE_WITH_TIMEOUT(GamesText(), QString("Games in log: 1/1"), kFollowTimeoutMs);
  // The first game arriving fills in the same window; no new window is made.
  QCOMPARE(shell_->window(), w);
  QCOMPARE(w->lblGameInfoMapname->text(), QString("mp_first"));
  QCOMPARE(w->lblSoubor->text(), QString("rotated.log"));
  QCOMPARE(noMessage->answered(), 0);
  noMessage.reset();
  // Each recent-logs entry is a list of paths, and this log forms a one-path entry at the front.
  QCOMPARE(settings_->recentLogs().value(0), QStringList{path});

  // Not followed, a log without a game is no games, as before.
  shell_->cmdRestart_Click();
  // cmdRestart_Click replaces the window, and the check waits until the replacement is there.
  QTRY_VERIFY(shell_->window() != w);
  settings_->setFollow(false);
  QString told;
  test::Answer<QMessageBox> tell([&](QMessageBox* box) {
    told = box->text();
    box->accept();
  });
  // The same text is written under a new name and opened with follow off, so the only difference
  // from the first part is follow.
  Open(Write("empty.log", text.toStdString()));
  QTRY_COMPARE(tell.answered(), 1);
  QVERIFY2(told.startsWith("No games found"), qPrintable(told));
  // After the message the window is back at its starting state, with the open button shown.
  QVERIFY(shell_->window()->cmdOpenFile->isVisibleTo(shell_->window()));
}

void TestStaying::aLogOpensWhereTheUserWas_data() {
  // left is the game the user was on, gamesWhenOpened is how many games the file holds when it is
  // opened again, and opensAt is the expected place. With left 5 and only 2 games the place is
  // clamped to 2.
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("gamesWhenOpened");
  QTest::addColumn<int>("opensAt");
  QTest::newRow("a game inside") << 4 << 5 << 4;
  QTest::newRow("the first") << 1 << 5 << 1;
  QTest::newRow("past the games there are now") << 5 << 2 << 2;
}

void TestStaying::aLogOpensWhereTheUserWas() {
  QFETCH(int, left);
  QFETCH(int, gamesWhenOpened);
  QFETCH(int, opensAt);
  settings_->setFollow(false);
  std::string five;
  // The file holds mp_1 to mp_5, so the map name also gives the game number.
  for (int g = 0; g < 5; ++g) five += test::Game("mp_" + std::to_string(g + 1), 2);
  const QString path = Write("place.log", five);
  // A second file of two games, opened together with place.log to make a seven-game entry.
  const QString season = Write("s2.log", test::Game("mp_x", 2) + test::Game("mp_y", 2));
  Open(path);
  shell_->GoToGame(left);
  QTRY_COMPARE(GamesText(), QString("Games in log: %1/5").arg(left));
  // Another entry between does not lose the place.
  Restart();
  // The fake file dialog returns both paths at once. The list is cleared afterwards so later
  // dialogs get nothing from it.
  answers_ = {path, season};
  QTest::mouseClick(shell_->window()->cmdOpenFile, Qt::LeftButton);
  answers_.clear();
  QVERIFY(WaitForRead());
  // The combined entry has 5 + 2 = 7 games, and game 6 is the first game of s2.log (mp_x).
  QCOMPARE(shell_->session().GameCount(), 7);
  shell_->GoToGame(6);
  QTRY_COMPARE(shell_->window()->lblGameInfoMapname->text(), QString("mp_x"));

  std::string now;
  for (int g = 0; g < gamesWhenOpened; ++g) now += test::Game("mp_" + std::to_string(g + 1), 2);
  // The file is rewritten, not appended, so it can hold fewer games than when the user left it.
  QVERIFY(test::WriteFile(path, now));
  Restart();
  Open(path);
  QCOMPARE(shell_->session().CurrentGame(), opensAt);
  QCOMPARE(GamesText(), QString("Games in log: %1/%2").arg(opensAt).arg(gamesWhenOpened));

  // The season, from the recent logs' entry, opens where it was too.
  Restart();
  shell_->OpenLogs({path, season});
  QVERIFY(WaitForRead());
  // The season was left at game 6 and now has gamesWhenOpened + 2 games. For the row with 2 games
  // that is 4, so it opens at 4; for the rows with 5 games the total is 7 and it opens at 6.
  QCOMPARE(shell_->session().CurrentGame(), std::min<int64_t>(6, gamesWhenOpened + 2));
}

void TestStaying::openingAnotherLogAsks() {
  const QString first = Write("first.log", test::Game("mp_a", 2) + test::Game("mp_b", 2));
  Open(first);
  frmMain* w = shell_->window();
  // The open command stays enabled while a log is shown; it asks before replacing the log.
  QVERIFY(shell_->current()->actions().action(WindowActions::Id::Open)->isEnabled());

  // Return is not a command once a log is shown.
  const int calls = dialog_.calls;
  // dialog_.calls counts the fake file dialog's calls, so an unchanged count means Return opened
  // nothing.
  Key(Qt::Key_Return);
  QCOMPARE(dialog_.calls, calls);

  const QString second = Write("second.log", test::Game("mp_c", 2) + test::Game("mp_d", 2) + test::Game("mp_e", 2));
  QString question;
  {
    // The block scope destroys this answerer before the Yes answerer below is installed, so each
    // message box has exactly one answerer.
    test::Answer<QMessageBox> no([&](QMessageBox* box) {
      question = box->text();
      box->button(QMessageBox::No)->click();
    });
    // answer_ is the path the fake file dialog returns.
    answer_ = second;
    Key(Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(no.answered(), 1);
  }
  // The file dialog runs first and the question comes after it; answering No keeps the first log
  // in the same window with its place.
  QCOMPARE(dialog_.calls, calls + 1);
  // The path in the question uses the platform's separators.
  QCOMPARE(question, QString("Open %1 instead?").arg(QDir::toNativeSeparators(second)));
  QCOMPARE(shell_->window(), w);
  QCOMPARE(GamesText(), QString("Games in log: 1/2"));

  test::Answer<QMessageBox> yes([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  Key(Qt::Key_O, Qt::ControlModifier);
  // answer_ is cleared only after Ctrl+O has been handled, so this dialog still returns
  // second.log.
  answer_.clear();
  QTRY_VERIFY(shell_->window() != w);
  QVERIFY(WaitForRead());
  // second.log has 3 games and opens at its first.
  QTRY_COMPARE(GamesText(), QString("Games in log: 1/3"));
  QCOMPARE(shell_->window()->lblSoubor->text(), QString("second.log"));
}

void TestStaying::goToGamePastTheEndSaysSo() {
  std::string games;
  // Twenty-five games, so the dialog's upper bound is 25.
  for (int g = 0; g < 25; ++g) games += test::Game("mp_a", 2);
  Open(Write("25.log", games));
  QString note;
  int value = 0;
  test::Answer<QInputDialog> answer([&](QInputDialog* dialog) {
    auto* box = dialog->findChild<QSpinBox*>();
    QVERIFY(box);
    box->selectAll();
    // Over the selected text, "2" is accepted, while "9" would make 29, which is past 25. The spin
    // box keeps 2 and the tooltip gives the note. The "4" typed next makes 24.
    QTest::keyClicks(box, "29");
    note = QToolTip::text();
    value = dialog->intValue();
    QTest::keyClicks(box, "4");
    dialog->accept();
  });
  Key(Qt::Key_G, Qt::ControlModifier);
  // This is a plain QCOMPARE with no wait, because the dialog is answered before Key returns.
  QCOMPARE(answer.answered(), 1);
  QCOMPARE(note, QString("No game 29: the last is 25"));
  QCOMPARE(value, 2);
  QCOMPARE(shell_->session().CurrentGame(), 24);
}

QTEST_MAIN(TestStaying)
#include "TestStaying.moc"
