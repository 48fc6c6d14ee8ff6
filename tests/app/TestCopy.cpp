// Ctrl+C: the shown game as the block fragtally-report prints for it and as
// an HTML table; Ctrl+Shift+C: a picture of the window.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AppShell.h"
#include "AppTestSupport.h"
#include "Funkce.h"
#include "Report.h"
#include "Settings.h"
#include "frmMain.h"

namespace {

const QString kDashes = QString(60, QLatin1Char('-'));

// Names that need care: colour codes, markup, an ampersand, a control
// character, and letters outside ASCII (Windows-1250 bytes).
std::string TrickyGame() {
  return "  0:00 InitGame: \\g_gametype\\tdm\\gamename\\Arena <1>\\mapname\\mp_a&b\\\n"
         "  0:01 J;0;1;^1Red^7Fox\n"
         "  0:02 J;0;2;<b>Bold</b>\n"
         "  0:03 J;0;3;A&B\tC\n"
         "  0:04 J;0;4;Dvo\xF8\xE1k\n"
         "  1:00 K;0;2;a;V;0;1;b;A;kar98k_mp;10;MOD_RIFLE_BULLET;head\n"
         "  1:10 K;0;2;a;V;0;1;b;A;kar98k_mp;10;MOD_RIFLE_BULLET;torso\n"
         "  1:20 K;0;4;a;V;0;3;b;A;mp44_mp;10;MOD_RIFLE_BULLET;torso\n"
         "  1:30 K;0;1;a;V;0;4;b;A;mp44_mp;10;MOD_RIFLE_BULLET;torso\n"
         "  9:00 W;b;0;^1Red^7Fox;0;Dvo\xF8\xE1k\n"
         "  9:00 ShutdownGame:\n";
}

std::string CrowdedGame() {
  std::string log = "  0:00 InitGame: \\g_gametype\\dm\\mapname\\mp_big\\\n";
  for (int id = 0; id < 40; ++id) log += "  0:01 J;0;" + std::to_string(id) + ";P" + std::to_string(id) + "\n";
  log += "  0:30 K;0;5;a;V;0;39;b;A;gun;10;MOD_RIFLE;head\n";
  return log + "  5:00 ShutdownGame:\n";
}

// What `fragtally-report --game g` prints for the logs: the "LOG FILE:" line
// of the game's log, then the game's block.
QString ReportOfGame(const QStringList& paths, const char* encoding, int64_t g) {
  std::vector<std::string> args{"--encoding", encoding, "--game", std::to_string(g)};
  for (const QString& path : paths) args.push_back(path.toStdString());
  std::ostringstream out, err;
  if (fragtally::report::RunReport(args, out, err, DecimalSeparator()) != 0) return {};
  return QString::fromStdString(out.str());
}

}  // namespace

class TestCopy : public QObject, public test::ShellFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void textIsTheReportsBlock_data();
  void textIsTheReportsBlock();
  void textOfARealGame();
  void textNamesTheLogOfTheGame();
  void htmlIsATable();
  void pictureOfTheWindow();

 private:
  QString log_;
};

void TestCopy::initTestCase() {
  QVERIFY(dir_.isValid());
  log_ = dir_.filePath("copy.log");
  QVERIFY(test::WriteFile(log_, TrickyGame() + CrowdedGame() + test::Game("mp_empty", 0) + test::Game("mp_c", 6, 40)));
}

void TestCopy::init() { QVERIFY(Init(false)); }

void TestCopy::cleanup() { Cleanup(); }

void TestCopy::textIsTheReportsBlock_data() {
  QTest::addColumn<int>("game");
  QTest::newRow("names that need care") << 1;
  QTest::newRow("more than 32 players") << 2;
  QTest::newRow("no players") << 3;
  QTest::newRow("kill matrix") << 4;
}

void TestCopy::textIsTheReportsBlock() {
  QFETCH(int, game);
  Open(log_);
  shell_->GoToGame(game);
  QApplication::clipboard()->clear();
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString copied = QApplication::clipboard()->mimeData()->text();
  QVERIFY(copied.startsWith(QStringLiteral("LOG FILE: copy.log\n\n") + kDashes +
                            QStringLiteral("\nGames in log: %1/4\n").arg(game)));
  QCOMPARE(copied, ReportOfGame({log_}, "WINDOWS-1250", game));
}

void TestCopy::textOfARealGame() {
  // The 509-game log's names are Cyrillic; decoded by the window's own
  // table, they must read as iconv reads them for the report.
  std::string why;
  const std::filesystem::path folder = fragtally::test::RealLogsFolder(&why);
  if (folder.empty()) QSKIP(why.c_str());
  const QString path = QString::fromStdString((folder / "public-server-509-games-crlf-cp1251.log").string());
  shell_->SetEncodingForThisRun(NameEncoding::Windows1251);
  Open(path);
  shell_->GoToGame(17);
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString copied = QApplication::clipboard()->mimeData()->text();
  QVERIFY(copied.contains(QString::fromUtf8(" 05 Челси")));
  QCOMPARE(copied, ReportOfGame({path}, "WINDOWS-1251", 17));
}

void TestCopy::textNamesTheLogOfTheGame() {
  // In a season each game's text names its own log, as the report's text
  // does, whichever log the window opened first.
  const QStringList season{Write("season/a.log", test::Game("a1", 2)),
                           Write("season/b.log", test::Game("b1", 2) + test::Game("b2", 3))};
  shell_->OpenLogs(season);
  QVERIFY(WaitForRead());
  for (const auto& [game, log] : {std::pair{1, "a.log"}, std::pair{3, "b.log"}}) {
    shell_->GoToGame(game);
    Key(Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->mimeData()->text();
    QVERIFY2(copied.startsWith(QStringLiteral("LOG FILE: %1\n\n").arg(QLatin1String(log))), qPrintable(copied));
    QCOMPARE(copied, ReportOfGame(season, "WINDOWS-1250", game));
    const QString html = QApplication::clipboard()->mimeData()->html();
    QVERIFY2(
        html.contains(QRegularExpression(QStringLiteral("<th>LOG FILE:</th><td colspan=\"\\d+\">%1</td>").arg(log))),
        qPrintable(html));
  }
}

void TestCopy::htmlIsATable() {
  Open(log_);
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString html = QApplication::clipboard()->mimeData()->html();
  QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
  QCOMPARE(html.count(QStringLiteral("<table")), 1);
  // The game number, five header lines, the result, the column captions,
  // four players.
  QCOMPARE(html.count(QStringLiteral("<tr>")), 1 + 5 + 1 + 1 + 4);
  const int columns = 6 + 4;  // ID, name, kills, deaths, score, F/min., then the matrix
  for (const QString& row : {
           QStringLiteral("<tr><th colspan=\"%1\">Games in log: 1/4</th></tr>").arg(columns),
           QStringLiteral("<tr><th>LOG FILE:</th><td colspan=\"%1\">copy.log</td></tr>").arg(columns - 1),
           QStringLiteral("<tr><th>GAME:</th><td colspan=\"%1\">Arena &lt;1&gt; (Team Deathmatch)</td></tr>")
               .arg(columns - 1),
           QStringLiteral("<tr><th>MAPNAME:</th><td colspan=\"%1\">mp_a&amp;b</td></tr>").arg(columns - 1),
           QStringLiteral("<tr><th>PLAYERS #:</th><td colspan=\"%1\">4</td></tr>").arg(columns - 1),
           QString::fromUtf8("<tr><td colspan=\"%1\">Winner: b (RedFox, Dvořák)</td></tr>").arg(columns),
           QStringLiteral("<tr><th>ID</th><th>Name</th><th>Kills</th><th>Deaths</th><th>Score</th><th>F/min.</th>"
                          "<th>1</th><th>2</th><th>3</th><th>4</th></tr>"),
           // Row 1 killed slot 2 twice; the texts are those of the window's row.
           QStringLiteral("<tr><td align=\"right\">1</td><td>RedFox</td><td align=\"right\">2</td>"
                          "<td align=\"right\">1</td><td align=\"right\">+1</td><td align=\"right\">%1</td>"
                          "<td align=\"right\"></td><td align=\"right\">2</td><td align=\"right\"></td>"
                          "<td align=\"right\"></td></tr>")
               .arg(shell_->window()->txtFPM(1)->text()),
           QStringLiteral("<td>&lt;b&gt;Bold&lt;/b&gt;</td>"),
           QString::fromUtf8("<td>A&amp;B\uFFFDC</td>"),  // no control characters in a cell
           QString::fromUtf8("<td>Dvořák</td>"),
       }) {
    QVERIFY2(html.contains(row), qPrintable(row + QStringLiteral("\nnot in\n") + html));
  }

  // More than 32 players: every player, and no matrix, as the window.
  shell_->GoToGame(2);
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString crowded = QApplication::clipboard()->mimeData()->html();
  QCOMPARE(crowded.count(QStringLiteral("<tr>")), 1 + 5 + 1 + 40);
  QVERIFY(crowded.contains(QStringLiteral("<td>P39</td>")));
  QVERIFY(!crowded.contains(QStringLiteral("<th>1</th>")));
}

void TestCopy::pictureOfTheWindow() {
  Open(log_);
  Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  QVERIFY(mime->hasImage());
  const QImage picture = qvariant_cast<QImage>(mime->imageData());
  QCOMPARE(picture.size(), shell_->window()->size() * shell_->window()->devicePixelRatio());
  QVERIFY(mime->data(QStringLiteral("image/png")).startsWith("\x89PNG\r\n\x1a\n"));
  QImage fromPng;
  QVERIFY(fromPng.loadFromData(mime->data(QStringLiteral("image/png")), "PNG"));
  QCOMPARE(fromPng.size(), picture.size());
  // The picture is the window as shown: the first row's name is in it.
  QCOMPARE(picture.pixelColor(10, 115), QColor(224, 224, 224));  // row 1's light grey
}

QTEST_MAIN(TestCopy)
#include "TestCopy.moc"
