// A log that grows, shrinks or is replaced while the window shows it, and
// a log that changes or is damaged while it is first read.

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <memory>
#include <string>

#include "AppShell.h"
#include "AppTestSupport.h"
#include "Funkce.h"
#include "LogFile.h"
#include "Settings.h"
#include "frmMain.h"

namespace {

// The watcher usually answers at once; the poll within a second.
constexpr int kFollowTimeoutMs = 5000;

}  // namespace

class TestFollow : public QObject, public test::ShellFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void appendedGamesAreCounted();
  void theShownGameIsDrawnAgain();
  void truncatedLogGoesOnAsAStream();
  void replacedLogGoesOnAsAStream();
  void lastLineWaitsWhileFollowed();
  void changedWhileRead();
  void killsOfARewrittenLog_data();
  void killsOfARewrittenLog();
  void damagedGzip();
  void gzipLog();

 private:
  QString GamesText() const { return shell_->window()->lblHra->text(); }
};

void TestFollow::init() {
  QVERIFY(Init(std::nullopt));
  QVERIFY(settings_->follow());  // on by default
}

void TestFollow::cleanup() { Cleanup(); }

void TestFollow::appendedGamesAreCounted() {
  const QString path = Write("live.log", test::Game("mp_a", 2) + test::Game("mp_b", 3));
  Open(path);
  frmMain* w = shell_->window();
  QCOMPARE(GamesText(), QString("Games in log: 1/2"));

  QVERIFY(test::WriteFile(path, test::Game("mp_c", 4), QIODevice::Append));
  QTRY_COMPARE_WITH_TIMEOUT(GamesText(), QString("Games in log: 1/3"), kFollowTimeoutMs);
  // The place stays; the caption and the next button follow the count.
  QCOMPARE(shell_->session().CurrentGame(), 1);
  QCOMPARE(w->lblGameInfoMapname->text(), QString("mp_a"));
  QVERIFY(w->cmdHraDalsi->isVisibleTo(w));
  shell_->GoToGame(3);
  QTRY_COMPARE(w->lblGameInfoMapname->text(), QString("mp_c"));
}

void TestFollow::theShownGameIsDrawnAgain() {
  // The last game is still being played: its new lines show at once.
  const std::string opening =
      "  0:00 InitGame: \\g_gametype\\dm\\mapname\\mp_live\\\n  0:01 J;0;1;Anna\n"
      "  0:02 J;0;2;Bert\n";
  const QString path = Write("playing.log", test::Game("mp_a", 2) + opening);
  Open(path);
  shell_->GoToGame(2);
  frmMain* w = shell_->window();
  QTRY_COMPARE(w->lblGameInfoMapname->text(), QString("mp_live"));
  QCOMPARE(w->txtKills(2)->text(), QString());

  QVERIFY(
      test::WriteFile(path, "  1:00 K;0;1;a;Anna;0;2;b;Bert;kar98k_mp;100;MOD_RIFLE_BULLET;head\n", QIODevice::Append));
  QTRY_COMPARE_WITH_TIMEOUT(w->txtKills(2)->text(), QString("1"), kFollowTimeoutMs);
  QCOMPARE(w->lblFragy(32 + 1)->text(), QString("1"));
  QCOMPARE(w->lblFragy(32 + 1)->toolTip(), QString("Bert killed Anna 1 time: kar98k_mp 1"));
  QCOMPARE(GamesText(), QString("Games in log: 2/2"));
  QCOMPARE(shell_->session().CurrentGame(), 2);
}

void TestFollow::truncatedLogGoesOnAsAStream() {
  // Cut to nothing, as logrotate's copytruncate does, and written on: the
  // new lines count as if appended.
  const QString path = Write("rotated.log", test::Game("mp_a", 2) + test::Game("mp_b", 2));
  Open(path);
  QVERIFY(test::WriteFile(path, ""));
  QVERIFY(test::WriteFile(path, test::Game("mp_fresh", 3), QIODevice::Append));
  QTRY_COMPARE_WITH_TIMEOUT(GamesText(), QString("Games in log: 1/3"), kFollowTimeoutMs);
  shell_->GoToGame(3);
  QTRY_COMPARE(shell_->window()->lblGameInfoMapname->text(), QString("mp_fresh"));
  QCOMPARE(shell_->window()->lblPocHracu->text(), QString("3"));
  // The name of the log stays what it was.
  QCOMPARE(shell_->window()->lblSoubor->text(), QString("rotated.log"));
}

void TestFollow::replacedLogGoesOnAsAStream() {
  const QString path = Write("replaced.log", test::Game("mp_a", 2));
  Open(path);
  const QString fresh = Write("fresh.log", test::Game("mp_new", 2) + test::Game("mp_newer", 2));
  QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0);
  // Shown at its last game, the window stays on the newest.
  QTRY_COMPARE_WITH_TIMEOUT(GamesText(), QString("Games in log: 3/3"), kFollowTimeoutMs);
}

void TestFollow::lastLineWaitsWhileFollowed() {
  // A line being written has no line feed yet: it is booked when it has
  // one, or at once when the log is not followed.
  const QString path =
      Write("unfinished.log", test::Game("mp_a", 2) + "  0:00 InitGame: \\mapname\\mp_b\\\n  4:00 Shut");
  Open(path);
  frmMain* w = shell_->window();
  shell_->GoToGame(2);
  QTRY_COMPARE(w->lblGameInfoMapname->text(), QString("mp_b"));
  QCOMPARE(w->lblTime->text(), QString("--:--:-- (0:00~)"));

  QVERIFY(test::WriteFile(path, "downGame:\n", QIODevice::Append));
  QTRY_COMPARE_WITH_TIMEOUT(w->lblTime->text(), QString("00:04:00 (0:00~4:00)"), kFollowTimeoutMs);

  // Not followed: what the file holds is the whole log, last line included.
  shell_->cmdRestart_Click();
  settings_->setFollow(false);
  const QString other = Write("unfinished2.log", "  0:00 InitGame: \\mapname\\mp_c\\\n  5:00 ShutdownGame:");
  Open(other);
  QCOMPARE(shell_->window()->lblTime->text(), QString("00:05:00 (0:00~5:00)"));

  // Following switched off from the menu books the waiting line at once.
  shell_->cmdRestart_Click();
  settings_->setFollow(true);
  const QString third = Write("unfinished3.log", "  0:00 InitGame: \\mapname\\mp_d\\\n  6:00 ShutdownGame:");
  Open(third);
  QCOMPARE(shell_->window()->lblTime->text(), QString("--:--:-- (0:00~)"));
  shell_->SetFollow(false);
  QCOMPARE(shell_->window()->lblTime->text(), QString("00:06:00 (0:00~6:00)"));
}

void TestFollow::changedWhileRead() {
  // Several reads' worth, cut short during the second read (the reader
  // keeps nothing of a read that met the change): the games of the first
  // read are shown, then the message names the file.
  std::string log;
  int games = 0;
  while (log.size() < (3u << 20)) {
    log += test::Game("mp_" + std::to_string(++games), 8, 200);
  }
  const QString path = Write("shrinking.log", log);
  shell_->SetOpenedLogHookForTesting([path](fragtally::LogFile& file) {
    file.SetAfterReadHookForTesting([path, reads = 0]() mutable {
      if (++reads == 2) QVERIFY(::truncate(QFile::encodeName(path).constData(), 100) == 0);
    });
  });
  QString message, detail;
  int64_t shownBefore = 0;
  test::Answer<QMessageBox> answer([&](QMessageBox* box) {
    message = box->text();
    detail = box->informativeText();
    shownBefore = shell_->session().CurrentGame();
    box->accept();
  });
  Open(path);
  QTRY_COMPARE(answer.answered(), 1);
  QCOMPARE(message, QString("%1 changed while it was read.").arg(QDir::toNativeSeparators(path)));
  QCOMPARE(detail, QString("The games shown are those read before."));
  QCOMPARE(shownBefore, 1);  // the games were shown before the message
  const int64_t read = shell_->session().GameCount();
  QVERIFY(read >= 1 && read < games);
  QCOMPARE(GamesText(), QString("Games in log: 1/%1").arg(read));
  // The lines read are gone from the file, so the kills of the games read
  // cannot be counted; that comes after the first message, not over it.
  QString kills;
  test::Answer<QMessageBox> second([&](QMessageBox* box) {
    kills = box->text();
    box->accept();
  });
  QTRY_COMPARE(second.answered(), 1);
  QCOMPARE(kills, QString("%1 changed after it was read: the kills of game 1 cannot be counted.")
                      .arg(QDir::toNativeSeparators(path)));
}

void TestFollow::killsOfARewrittenLog_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<bool>("waitForTallies");
  QTest::addColumn<bool>("killsCounted");
  // A game's kills are counted from its lines when it is shown, or in the
  // background once the first read is over, from the file opened with the
  // log, and only while its lines are those the first read booked.
  QTest::newRow("rewritten in place as the first read ends") << "rewrite at the end" << false << false;
  QTest::newRow("replaced at once") << "replace" << false << true;
  QTest::newRow("rewritten in place a little later") << "rewrite" << true << true;
}

void TestFollow::killsOfARewrittenLog() {
  QFETCH(QString, change);
  QFETCH(bool, waitForTallies);
  QFETCH(bool, killsCounted);
  settings_->setFollow(false);
  const std::string log = test::Game("mp_a", 3, 4) + test::Game("mp_b", 4, 6) + test::Game("mp_c", 2, 1);
  const QString path = Write("server.log", log);
  if (change == "rewrite at the end") {
    // Before any game is tallied: game 2's map name changes in place, at
    // the same size, right after the read that met the end of the file.
    const qint64 at = QByteArray::fromStdString(log).indexOf("mp_b");
    QVERIFY(at > 0);
    shell_->SetOpenedLogHookForTesting([path, at, size = static_cast<int64_t>(log.size())](fragtally::LogFile& file) {
      file.SetAfterReadHookForTesting([path, at, size, &file, done = false]() mutable {
        if (done || file.FilePosition() < size) return;
        done = true;
        QFile same(path);
        QVERIFY(same.open(QIODevice::ReadWrite) && same.seek(at) && same.write("mp_q") == 4);
      });
    });
  }
  Open(path);
  if (waitForTallies) QTRY_COMPARE(shell_->session().WaitingTallies(), 0);
  const std::string other = test::Game("mp_x", 2) + test::Game("mp_y", 2) + test::Game("mp_z", 2);
  if (change == "rewrite") {
    QVERIFY(test::WriteFile(path, other));
  } else if (change == "replace") {
    const QString fresh = Write("fresh.log", other);
    QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0);
  }
  QString message;
  test::Answer<QMessageBox> answer([&](QMessageBox* box) {
    message = box->text();
    box->accept();
  });
  shell_->GoToGame(2);
  frmMain* w = shell_->window();
  QTRY_COMPARE(w->lblGameInfoMapname->text(), QString("mp_b"));
  if (killsCounted) {
    int kills = 0;
    for (int s = 1; s <= 4; ++s) kills += w->txtKills(s)->text().toInt();
    QCOMPARE(kills, 6);
    // The message would be decided as the game is tallied, and queued.
    QVERIFY(!shell_->session().toldUntallied());
    QCoreApplication::processEvents();
    QCOMPARE(answer.answered(), 0);
  } else {
    QTRY_COMPARE(answer.answered(), 1);
    QCOMPARE(message, QString("%1 changed after it was read: the kills of game 2 cannot be counted.")
                          .arg(QDir::toNativeSeparators(path)));
  }
  // The last game was counted with the pass.
  shell_->GoToGame(3);
  QTRY_COMPARE(w->lblGameInfoMapname->text(), QString("mp_c"));
  QCOMPARE(w->txtKills(1)->text().toInt() + w->txtKills(2)->text().toInt(), 1);
}

void TestFollow::damagedGzip() {
  const std::string log = test::Game("mp_a", 4, 20) + test::Game("mp_b", 4, 20) + test::Game("mp_c", 4, 20);
  std::string packed = fragtally::test::Gzip(log);
  packed.resize(packed.size() * 2 / 3);
  const QString path = Write("damaged.log.gz", packed);
  QString message;
  test::Answer<QMessageBox> answer([&](QMessageBox* box) {
    message = box->text();
    box->accept();
  });
  Open(path);
  QTRY_COMPARE(answer.answered(), 1);
  QVERIFY2(message.startsWith(QString("%1 could not be read to its end: ").arg(QDir::toNativeSeparators(path))),
           qPrintable(message));
  // What was read before the damage shows; a fresh window if nothing was.
  frmMain* w = shell_->window();
  if (shell_->session().GameCount() > 0) {
    QCOMPARE(w->lblSoubor->text(), QString("damaged.log.gz"));
  } else {
    QVERIFY(w->cmdOpenFile->isVisibleTo(w));
  }
}

void TestFollow::gzipLog() {
  const std::string log = test::Game("mp_a", 4, 20) + test::Game("mp_b", 3, 7);
  const std::string packed = fragtally::test::Gzip(log);
  Open(Write("old.log.1.gz", packed));
  frmMain* w = shell_->window();
  QCOMPARE(GamesText(), QString("Games in log: 1/2"));
  QCOMPARE(w->lblSoubor->text(), QString("old.log.1.gz"));
  QCOMPARE(w->txtKills(1)->text(), QString("5"));
}

QTEST_MAIN(TestFollow)
#include "TestFollow.moc"
