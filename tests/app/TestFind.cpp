// Finding a player: the next and previous game with a name, colour codes
// and letter case ignored, round the ends of the season with a note; the
// name box focused with its text selected; "Not found"; a followed log.

#include <QInputDialog>
#include <QLineEdit>
#include <QtTest>

#include "AppShell.h"
#include "AppTestSupport.h"
#include "NameEncoding.h"
#include "PlayerFinder.h"
#include "SeasonFixture.h"
#include "SeasonWindows.h"
#include "Session.h"
#include "frmMain.h"

class TestFind : public QObject, public test::ShellFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup() { Cleanup(); }
  void finder_data();
  void finder();
  void namesForCompletion();
  void findKeys();
  void notFoundIsANote();
  void findInAGrowingLog();

 private:
  static QString Decode(std::string_view bytes) { return FromLogBytes(bytes); }
  SeasonWindows* Season() const { return shell_->current()->season(); }
  // Ctrl+F, answering the question with name.
  void AskFor(const QString& name) {
    test::Answer<QInputDialog> answer([name](QInputDialog* dialog) {
      dialog->setTextValue(name);
      dialog->accept();
    });
    Key(Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(answer.answered(), 1);
  }
};

void TestFind::init() {
  QVERIFY(Init(false));
  shell_->OpenLogs({Write("a.log", test::SeasonLogA()), Write("b.log", test::SeasonLogB())});
  QVERIFY(WaitForRead());
}

void TestFind::finder_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("direction");
  QTest::addColumn<int>("game");
  QTest::addColumn<int>("slot");
  QTest::addColumn<bool>("wrapped");
  // Anna plays games 1 (slot 1) and 4 (slot 2, as "anna"); RedFox 1 and 4;
  // Bert 3 only.
  QTest::newRow("next") << "anna" << 1 << 1 << 4 << 2 << false;
  QTest::newRow("next across logs") << "bert" << 1 << 1 << 3 << 1 << false;
  QTest::newRow("past the end") << "Anna" << 4 << 1 << 1 << 1 << true;
  QTest::newRow("previous") << "anna" << 4 << -1 << 1 << 1 << false;
  QTest::newRow("before the start") << "anna" << 1 << -1 << 4 << 2 << true;
  QTest::newRow("colour codes typed") << "^2red^7fox" << 2 << 1 << 4 << 1 << false;
  QTest::newRow("colour codes in the log") << "REDFOX" << 4 << 1 << 1 << 2 << true;
  QTest::newRow("only in the game shown") << "bert" << 3 << 1 << 3 << 1 << true;
  QTest::newRow("part of a name") << "ber" << 4 << -1 << 3 << 1 << false;
  QTest::newRow("nobody") << "zed" << 1 << 1 << 0 << 0 << false;
  QTest::newRow("an empty name") << "^1" << 1 << 1 << 0 << 0 << false;
}

void TestFind::finder() {
  QFETCH(QString, name);
  QFETCH(int, from);
  QFETCH(int, direction);
  QFETCH(int, game);
  QFETCH(int, slot);
  QFETCH(bool, wrapped);
  const FoundPlayer found = PlayerFinder::Find(shell_->session(), Decode, name, from, direction);
  QCOMPARE(found.game, game);
  QCOMPARE(found.slot, slot);
  QCOMPARE(found.wrapped, wrapped);
}

void TestFind::namesForCompletion() {
  QCOMPARE(PlayerFinder::Names(shell_->session(), Decode), (QStringList{"Anna", "anna", "Bert", "RedFox", "redfox"}));
}

void TestFind::findKeys() {
  QVERIFY(!shell_->current()->actions().action(WindowActions::Id::FindNext)->isEnabled());
  AskFor("anna");
  frmMain* w = shell_->window();
  QTRY_COMPARE(shell_->session().CurrentGame(), 4);
  QCOMPARE(w->lblGameInfoMapname->text(), QString("mill"));
  // The player's name box has the focus, its text selected.
  QTRY_COMPARE(QApplication::focusWidget(), w->txtJmeno(2));
  QCOMPARE(w->txtJmeno(2)->selectedText(), w->txtJmeno(2)->text());
  QVERIFY(Season()->lastNote().isEmpty());

  Key(Qt::Key_F3);  // round the end to game 1
  QTRY_COMPARE(shell_->session().CurrentGame(), 1);
  QCOMPARE(Season()->lastNote(), QString("Passed the last game; went on from the first"));
  QCOMPARE(QApplication::focusWidget(), w->txtJmeno(1));
  Key(Qt::Key_F3, Qt::ShiftModifier);  // back round the start to game 4
  QTRY_COMPARE(shell_->session().CurrentGame(), 4);
  QCOMPARE(Season()->lastNote(), QString("Passed the first game; went on from the last"));
  Key(Qt::Key_F3, Qt::ShiftModifier);
  QTRY_COMPARE(shell_->session().CurrentGame(), 1);
  QVERIFY(Season()->lastNote().isEmpty());
  // Escape in the name box gives the keys back to stepping.
  QTest::keyClick(w->txtJmeno(1), Qt::Key_Escape);
  QCOMPARE(QApplication::focusWidget(), w->cmdHraDalsi);
  Key(Qt::Key_Right);
  QTRY_COMPARE(shell_->session().CurrentGame(), 2);
}

void TestFind::notFoundIsANote() {
  AskFor("nobody");
  QCOMPARE(Season()->lastNote(), QString("Not found: nobody"));
  QCOMPARE(shell_->session().CurrentGame(), 1);
  // A note, not a dialog: nothing waits for a key.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestFind::findInAGrowingLog() {
  Cleanup();
  QVERIFY(Init(true));
  const QString live = Write("live.log", test::SeasonLogA());
  shell_->OpenLogs({live});
  QVERIFY(WaitForRead());
  AskFor("zoe");
  QCOMPARE(Season()->lastNote(), QString("Not found: zoe"));
  QVERIFY(test::WriteFile(live, test::LogBuilder().Init(" 30:00", "yard").Join(" 30:01", 3, "^5Zoe").Shutdown(" 31:00"),
                          QIODevice::Append));
  QTRY_COMPARE_WITH_TIMEOUT(shell_->session().GameCount(), 3, 5000);
  Key(Qt::Key_F3);
  QTRY_COMPARE(shell_->session().CurrentGame(), 3);
  QCOMPARE(Season()->lastNote(), QString());
  QTRY_COMPARE(QApplication::focusWidget(), shell_->window()->txtJmeno(1));
}

QTEST_MAIN(TestFind)
#include "TestFind.moc"
