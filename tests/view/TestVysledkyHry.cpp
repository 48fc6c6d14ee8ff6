// The results view: what the window shows for a game, checked against the
// analysis core's results for the same small logs.

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <string>

#include "AnalyzeLog.h"
#include "GameResults.h"
#include "GameView.h"
#include "NameEncoding.h"
#include "TestLogs.h"
#include "frmMain.h"

namespace {

using fragtally::test::LogBuilder;

}  // namespace

// Qt Test fixture where each private slot is one test and each `_data` slot feeds rows to the test
// of the same name. Open writes a log, analyses it into tables_ and shows game 1. Tests then
// change fields of shown_ and call VysledkyHry again to redraw the same window without analysing
// again.
class TestVysledkyHry : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before every test function and before every data row, so no window, tables or
  // locale carry over from one test to the next.
  void init();
  void showsTheCoreResults();
  void decimalSeparatorOfTheLocale_data();
  void decimalSeparatorOfTheLocale();
  void navigationButtons_data();
  void navigationButtons();
  void playerCounts_data();
  void playerCounts();
  void steppingToFewerPlayersHidesTheRest();
  void rowTexts();
  void gameWithoutEnd();
  void levelshots();
  void fileNameOfTheLog();
  void weaponToolTips();
  void idsOutOfRangeAreToldOnThePlayerCount();
  void encodingOfTheNames();
  void everyGameOfTheRealLogs();

 private:
  void Open(const std::string& log);
  // The window is never shown, so isVisible would be false for every widget; isVisibleTo asks
  // whether the widget would be visible once the window is.
  bool Visible(QWidget* w) const { return w->isVisibleTo(window_.get()); }

  // Held by pointer so init, and everyGameOfTheRealLogs for each log, can replace the whole window
  // with a fresh one.
  std::unique_ptr<frmMain> window_;
  // What the program shell would hand the view.
  fragtally::GameTables tables_;
  // Points at tables_ (set in init), so the tables must outlive every call to VysledkyHry that is
  // given shown_.
  ShownGame shown_;
  // One folder for the fixture's lifetime: each Open truncates the same games_mp.log in it, and
  // levelshots adds a subfolder and pictures there.
  QTemporaryDir dir_;
};

void TestVysledkyHry::init() {
  // Decimals follow the user's locale; each test starts from the same one,
  // whatever the machine's is.
  QLocale::setDefault(QLocale::c());
  window_ = std::make_unique<frmMain>();
  // Keeps the design's own picture so levelshots can tell, by cacheKey, that nothing replaced it.
  window_->DefaultLevelshot = window_->imgLevelshot->picture();
  tables_ = fragtally::GameTables();
  // shown_ is reset before its tables pointer is set; the other order would lose the pointer
  // again.
  shown_ = ShownGame();
  shown_.tables = &tables_;
}

void TestVysledkyHry::Open(const std::string& log) {
  const QString path = dir_.filePath("games_mp.log");
  QFile file(path);
  // A failing QVERIFY here only returns from Open; the calling test goes on, with the failure
  // already recorded.
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(log.data(), static_cast<qint64>(log.size()));
  file.close();
  // Only the bare name is kept, so the label is the same whatever the temporary folder's path is.
  shown_.logFileName = QFileInfo(path).fileName();
  // The analysis reads the bytes held in memory, not the file, which is why renaming the file
  // later changes nothing shown.
  fragtally::AnalyzeLog(tables_, log, static_cast<int64_t>(log.size()));
  shown_.CurrentGame = 1;
  window_->VysledkyHry(shown_);
}

// Compares every text against GameViewOf on the same tables, so the view must add nothing to the
// core's results except layout.
void TestVysledkyHry::showsTheCoreResults() {
  Open(LogBuilder()
           .Game({.players = 3, .end = ""})
           .Kill("  4:00", 2, 0)
           .Kill("  4:00", 2, 0)
           .Kill("  4:00", 0, 1)
           .Kill("  4:00", 1, 1)
           .Shutdown("  9:55"));
  frmMain& w = *window_;
  // '.' matches the C locale that init sets as default.
  const fragtally::GameView view = fragtally::GameViewOf(fragtally::ComputeGameResults(tables_, 1), '.');

  QCOMPARE(w.lblSouborL->text(), QString("LOG FILE:"));
  QCOMPARE(w.lblSoubor->text(), QString("games_mp.log"));
  QCOMPARE(w.lblGameInfo->text(), QString::fromStdString(view.game_info));
  QCOMPARE(w.lblGameInfoMapname->text(), QString("harbor"));
  QCOMPARE(w.lblPocHracu->text(), QString("3"));
  QCOMPARE(w.lblTime->text(), QString::fromStdString(view.time));
  QCOMPARE(w.lblHra->text(), QString("Games in log: 1/1"));
  QCOMPARE(w.lblJmeno->text(), QString(" ID Name"));
  for (int s = 1; s <= 3; ++s) {
    const fragtally::RowView& row = view.rows[static_cast<size_t>(s - 1)];
    QCOMPARE(w.txtJmeno(s)->text(), QString::fromStdString(row.name));
    QCOMPARE(w.txtJmeno(s)->toolTip(), QString::fromStdString(fragtally::NameToolTip(row)));
    QCOMPARE(w.txtKills(s)->text(), QString::fromStdString(row.kills));
    QCOMPARE(w.txtDeaths(s)->text(), QString::fromStdString(row.deaths));
    QCOMPARE(w.txtScore(s)->text(), QString::fromStdString(row.score));
    QCOMPARE(w.txtScore(s)->palette().color(QPalette::Text), QColor(row.score_colour));
    QCOMPARE(w.txtFPM(s)->text(), QString::fromStdString(row.fpm));
    for (int v = 1; v <= 32; ++v) {
      // Cells are numbered row by row, 32 per row: row s, column v is 32*(s-1)+v, so row 2, column
      // 5 is cell 37.
      QCOMPARE(w.lblFragy(32 * (s - 1) + v)->text(), QString::fromStdString(row.cells[static_cast<size_t>(v - 1)]));
    }
  }
  // Cell 3 is row 1, column 3; the two identical kill lines count together.
  QCOMPARE(w.lblFragy(3)->text(), QString("2"));    // slot 1 killed slot 3 twice
  QCOMPARE(w.lblFragy(32 + 2)->text(), QString());  // killing oneself is a death, never a frag
  // Slot 2's one kill comes from the third kill line; its own death on the fourth line does not
  // count as a kill.
  QCOMPARE(w.txtKills(2)->text(), QString("1"));
  // Slot 3 died twice and killed nobody: 0 - 2 = -2.
  QCOMPARE(w.txtScore(3)->text(), QString("-2"));
  // Column numbers 1 to 32 are shown even though only three players exist.
  for (int i = 1; i <= 32; ++i) {
    QCOMPARE(w.lblHrac(i)->text(), QString::number(i));
    QVERIFY(Visible(w.lblHrac(i)));
  }
}

// The join with id 256 and the kill naming id 300 make two rejected lines, hence the "2" in the
// tool tip.
void TestVysledkyHry::idsOutOfRangeAreToldOnThePlayerCount() {
  Open(LogBuilder().Game({.players = 2, .kills = 1}));
  QCOMPARE(window_->lblPocHracu->toolTip(), QString());
  // The count covers the whole log, whichever game is shown.
  Open(LogBuilder()
           .Game({.players = 2, .kills = 1})
           .Join("  3:09", 256, "Far")
           .Kill("  5:12", 1, 300)
           .Game({.players = 1}));
  // The player count of game 1 stays 2: the rejected join does not add a player.
  QCOMPARE(window_->lblPocHracu->text(), QString("2"));
  QCOMPARE(window_->lblPocHracu->toolTip(),
           QString::fromUtf8("2 kill or join lines named ids outside 0\u2013255 and were not counted"));
  // Game 2 has no bad line of its own, yet its tool tip still reports the log-wide count.
  shown_.CurrentGame = 2;
  window_->VysledkyHry(shown_);
  QCOMPARE(window_->lblPocHracu->toolTip(),
           QString::fromUtf8("2 kill or join lines named ids outside 0\u2013255 and were not counted"));
}

void TestVysledkyHry::decimalSeparatorOfTheLocale_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("fpm");   // 14 kills in 5 minutes
  QTest::addColumn<QString>("none");  // no kill in 5 minutes
  // Each row gives the expected text for 14 kills in 5 minutes (14 / 5 = 2.80) and for no kill,
  // under that row's locale.
  QTest::newRow("C") << QLocale::c() << "2.80"
                     << "0.00";
  QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "2.80"
                           << "0.00";
  QTest::newRow("Czech") << QLocale(QLocale::Czech, QLocale::Czechia) << "2,80"
                         << "0,00";
  QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "2,80"
                          << "0,00";
  // A separator outside ASCII cannot go into the log's 8-bit texts.
  QTest::newRow("Arabic, Egypt") << QLocale(QLocale::Arabic, QLocale::Egypt) << "2.80"
                                 << "0.00";
}

void TestVysledkyHry::decimalSeparatorOfTheLocale() {
  QFETCH(QLocale, locale);
  QFETCH(QString, fpm);
  QFETCH(QString, none);
  // Replaces the C locale set by init for this row only; the next init restores it.
  QLocale::setDefault(locale);
  LogBuilder log;
  log.Line("  0:00 InitGame: \\g_gametype\\dm\\mapname\\m\\").Join("  0:00", 1, "A").Join("  0:00", 2, "B");
  // The same player is killed 14 times by the other, so the fast rate is slot 1's and slot 2's is
  // 0.00.
  for (int i = 0; i < 14; ++i) log.Kill("  1:00", 2, 1);
  Open(log.Shutdown("  5:00"));
  QCOMPARE(window_->txtFPM(1)->text(), fpm);
  QCOMPARE(window_->txtFPM(2)->text(), none);
}

void TestVysledkyHry::navigationButtons_data() {
  QTest::addColumn<int>("games");
  QTest::addColumn<int>("current");
  QTest::addColumn<bool>("previous");
  QTest::addColumn<bool>("next");
  QTest::newRow("1 of 1") << 1 << 1 << false << false;
  QTest::newRow("1 of 5") << 5 << 1 << false << true;
  QTest::newRow("3 of 5") << 5 << 3 << true << true;
  QTest::newRow("5 of 5") << 5 << 5 << true << false;
}

void TestVysledkyHry::navigationButtons() {
  QFETCH(int, games);
  QFETCH(int, current);
  QFETCH(bool, previous);
  QFETCH(bool, next);
  LogBuilder log;
  // A log of n games with two players each; only the shown index changes, not the log.
  for (int i = 0; i < games; ++i) log.Game({.type = "dm", .players = 2});
  Open(log);
  shown_.CurrentGame = current;
  window_->VysledkyHry(shown_);
  // The previous button is shown only past the first game, the next button only before the last.
  QCOMPARE(Visible(window_->cmdHraPred), previous);
  QCOMPARE(Visible(window_->cmdHraDalsi), next);
  QCOMPARE(window_->lblHra->text(), QString("Games in log: %1/%2").arg(current).arg(games));
}

void TestVysledkyHry::playerCounts_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<int>("players");
  QTest::addColumn<QString>("gameInfo");
  QTest::addColumn<QString>("caption");
  // Only lowercase "sd" is given a long name; "SD" and "koth" show empty parentheses.
  QTest::newRow("none, sd") << "sd" << 0 << "GAME: Arena (Search and Destroy)"
                            << "No players...";
  QTest::newRow("32, SD") << "SD" << 32 << "GAME: Arena ()"
                          << "32";
  QTest::newRow("33, koth") << "koth" << 33 << "GAME: Arena ()"
                            << "Too many players... (33>32)";
}

void TestVysledkyHry::playerCounts() {
  QFETCH(QString, type);
  QFETCH(int, players);
  QFETCH(QString, gameInfo);
  QFETCH(QString, caption);
  Open(LogBuilder().Game({.type = type.toStdString(), .players = players}));
  frmMain& w = *window_;
  QCOMPARE(w.lblGameInfo->text(), gameInfo);
  QCOMPARE(w.lblPocHracu->text(), caption);
  // The table is only shown for 1 to 32 players; 0 and 33 hide it, but the caption explains why.
  const bool table = players >= 1 && players <= 32;
  QCOMPARE(Visible(w.shpPozadi), table);
  QCOMPARE(Visible(w.lblJmeno), table);
  QCOMPARE(Visible(w.lblFPM), table);
  for (int k = 1; k <= 32; ++k) {
    QCOMPARE(Visible(w.txtJmeno(k)), table && k <= players);
    QCOMPARE(Visible(w.lblHrac(k)), table);
  }
  int shownCells = 0;
  // Counts every visible cell; a shown table shows exactly 32 columns for each player row.
  for (QLabel* cell : w.lblFragy) shownCells += Visible(cell) ? 1 : 0;
  QCOMPARE(shownCells, table ? 32 * players : 0);
  // The header widgets stay visible in every case, including an empty or oversized game.
  for (QWidget* header :
       {static_cast<QWidget*>(w.lblSouborL), static_cast<QWidget*>(w.imgLevelshot), static_cast<QWidget*>(w.shpStin),
        static_cast<QWidget*>(w.lblTime), static_cast<QWidget*>(w.lblHra), static_cast<QWidget*>(w.lblPocHracu)}) {
    QVERIFY2(Visible(header), qPrintable(header->objectName()));
  }
}

void TestVysledkyHry::steppingToFewerPlayersHidesTheRest() {
  Open(LogBuilder()
           .Game({.type = "dm", .players = 10, .end = ""})
           .Kill("  4:00", 0, 9)
           .Kill("  4:00", 9, 8)
           .Shutdown("  9:55")
           .Game({.type = "dm", .players = 3})
           .Game({.type = "dm"}));
  frmMain& w = *window_;
  // Keeps row 10's name to prove afterwards that hiding a row does not clear its name.
  const QString oldName = w.txtJmeno(10)->text();
  // Row 10, column 1 (cell 32*9+1) holds the single kill that the second kill line records.
  QCOMPARE(w.lblFragy(32 * 9 + 1)->text(), QString("1"));

  shown_.CurrentGame = 2;
  w.VysledkyHry(shown_);
  // After stepping from 10 players to 3, rows 4 to 32 are hidden and their cells emptied, so no
  // count from game 1 shows through.
  for (int r = 1; r <= 32; ++r) {
    QCOMPARE(Visible(w.txtJmeno(r)), r <= 3);
    QCOMPARE(Visible(w.txtFPM(r)), r <= 3);
    for (int c = 1; c <= 32; ++c) {
      QLabel* cell = w.lblFragy(32 * (r - 1) + c);
      QCOMPARE(Visible(cell), r <= 3);
      if (r > 3) QVERIFY(cell->text().isEmpty());
    }
  }
  QCOMPARE(w.txtJmeno(10)->text(), oldName);  // hidden rows keep their texts

  // A game without players hides the table, but the panel behind it stays.
  shown_.CurrentGame = 3;
  w.VysledkyHry(shown_);
  QVERIFY(Visible(w.shpPozadi));
  QVERIFY(!Visible(w.lblJmeno));
  QCOMPARE(w.lblJmeno->text(), QString(" ID Name"));
}

void TestVysledkyHry::rowTexts() {
  Open(LogBuilder()
           .Line("  0:00 InitGame: \\g_gametype\\dm\\mapname\\m\\")
           .Join("  0:00", 1, "^1Red^7Fox")
           .Join("  0:00", 2, "Dvo\xF8\xE1k")
           .Kill("  4:00", 2, 1)
           .Quit("  0:00", 1, "^1Red^7Fox")
           .Shutdown("  5:00"));
  frmMain& w = *window_;
  // Colour codes such as "^1" are stripped from the name, and the slot number is printed with two
  // digits.
  QCOMPARE(w.txtJmeno(1)->text(), QString(" 01 RedFox"));
  // Join and quit lines are both at 0:00, giving a played time of 00:00:00.
  QCOMPARE(w.txtJmeno(1)->toolTip(), QString("0:00 ~ 0:00 (00:00:00)"));
  QCOMPARE(w.txtFPM(1)->text(), QString("0,00"));
  QCOMPARE(w.txtScore(1)->text(), QString("+1"));
  QCOMPARE(w.txtScore(1)->palette().color(QPalette::Text), QColor(0, 128, 0));
  QCOMPARE(w.txtJmeno(2)->text(), QString::fromUtf8(" 02 Dvořák"));
  QCOMPARE(w.txtJmeno(2)->toolTip(), QString("0:00 ~ 5:00 (00:05:00)"));
  QCOMPARE(w.txtScore(2)->text(), QString("-1"));
  QCOMPARE(w.txtScore(2)->palette().color(QPalette::Text), QColor(192, 0, 0));
  // Zero kills shows an empty box, not "0".
  QCOMPARE(w.txtKills(2)->text(), QString());
  QCOMPARE(w.txtDeaths(2)->text(), QString("1"));
}

void TestVysledkyHry::gameWithoutEnd() {
  Open(LogBuilder().Game({.players = 1, .end = ""}).Kill("  4:00", 5, -1));
  frmMain& w = *window_;
  // Without a shutdown line the length is dashes, and only the start time is given, followed by
  // "~".
  QCOMPARE(w.lblTime->text(), QString("--:--:-- (3:07~)"));
  QCOMPARE(w.txtJmeno(1)->toolTip(), QString("3:09 ~  (--:--:--)"));
  // With no known length there is no rate, so the FPM box stays empty.
  QCOMPARE(w.txtFPM(1)->text(), QString());
  QCOMPARE(w.txtJmeno(2)->text(), QString(" 02 "));  // a slot opened by a kill line has no name
}

void TestVysledkyHry::levelshots() {
  frmMain& w = *window_;
  const QString folder = dir_.filePath("levelshots");
  auto picture = [&] { return w.imgLevelshot->picture(); };
  LogBuilder log;
  // One game per map name: found, missing, a name climbing out of the folder, a name differing
  // only in case, and a file that is not a picture.
  for (const char* map : {"harbor", "nowhere", "../escape", "MP_Quarry", "broken"}) {
    log.Game({.map = map, .type = "dm", .players = 1});
  }

  // Without the folder the picture is left alone.
  shown_.levelshotFolders.clear();
  Open(log);
  // Same cache key means the design's picture is still the one shown.
  QCOMPARE(picture().cacheKey(), w.DefaultLevelshot.cacheKey());

  QVERIFY(QDir().mkpath(folder));
  QImage harbor(64, 32, QImage::Format_RGB32);
  harbor.fill(Qt::blue);
  QVERIFY(harbor.save(folder + "/harbor.jpg"));
  QImage quarry(40, 40, QImage::Format_RGB32);
  quarry.fill(Qt::green);
  QVERIFY(quarry.save(folder + "/mp_quarry.jpg"));
  QFile broken(folder + "/broken.jpg");
  QVERIFY(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  QImage outside(30, 30, QImage::Format_RGB32);
  outside.fill(Qt::red);
  // Lies one level above the levelshots folder; the "../escape" map must not reach it.
  QVERIFY(outside.save(dir_.filePath("escape.jpg")));

  shown_.levelshotFolders = {folder};
  struct Step {
    int game;
    QSize size;  // of the picture shown; the default placeholder is 150 x 80
  } steps[] = {
      {1, {64, 32}}, {2, {150, 80}}, {1, {64, 32}}, {3, {150, 80}}, {4, {40, 40}}, {5, {150, 80}},
  };
  for (const Step& step : steps) {
    shown_.CurrentGame = step.game;
    w.VysledkyHry(shown_);
    QCOMPARE(picture().size(), step.size);
    // The label keeps its size whatever the size of the picture.
    QCOMPARE(w.imgLevelshot->size(), QSize(152, 82));
  }
}

void TestVysledkyHry::fileNameOfTheLog() {
  Open(LogBuilder().Game({.type = "dm", .players = 1}));
  QCOMPARE(window_->lblSoubor->text(), QString("games_mp.log"));
  // The name is the one the log had when it was opened: a file renamed or
  // removed since keeps it.
  QVERIFY(QFile::rename(dir_.filePath("games_mp.log"), dir_.filePath("renamed.log")));
  window_->VysledkyHry(shown_);
  QCOMPARE(window_->lblSoubor->text(), QString("games_mp.log"));
}

void TestVysledkyHry::weaponToolTips() {
  const std::string kill = "  4:00 K;0;%V;%T;V;0;%A;allies;A;%W;10;%M;%H\n";
  // Fills the kill template; find replaces only the first occurrence of each key, and each key
  // occurs once.
  auto line = [&](int victim, int attacker, const char* weapon, const char* hit = "torso_upper",
                  const char* means = "MOD_RIFLE_BULLET", const char* victimTeam = "axis") {
    std::string l = kill;
    for (auto [key, value] :
         {std::pair{std::string("%V"), std::to_string(victim)}, std::pair{std::string("%T"), std::string(victimTeam)},
          std::pair{std::string("%A"), std::to_string(attacker)}, std::pair{std::string("%W"), std::string(weapon)},
          std::pair{std::string("%M"), std::string(means)}, std::pair{std::string("%H"), std::string(hit)}}) {
      l.replace(l.find(key), key.size(), value);
    }
    return l;
  };
  Open(
      "  3:07 InitGame: \\g_gametype\\tdm\\mapname\\m\\\n"
      "  3:09 J;0;1;^1Red^7Fox\n  3:09 J;0;2;Marta\n  3:09 J;0;3;<b>Bold</b>\n" +
      line(2, 1, "kar98k_mp", "head") + line(2, 1, "mp44_mp") + line(2, 1, "kar98k_mp") +
      line(3, 1, "mp44_mp", "torso", "MOD_HEAD_SHOT", "allies") + line(1, 3, "grenade") + line(3, 3, "grenade") +
      line(2, -1, "none", "none", "MOD_FALLING") + "  9:55 ShutdownGame:\n" +
      LogBuilder().Game({.type = "dm", .players = 2}).str());
  frmMain& w = *window_;
  // Cells: who killed whom how often, the most used weapon first.
  QCOMPARE(w.lblFragy(2)->toolTip(), QString("RedFox killed Marta 3 times: kar98k_mp 2, mp44_mp 1"));
  QCOMPARE(w.lblFragy(3)->toolTip(), QString("RedFox killed <b>Bold</b> 1 time: mp44_mp 1"));
  QCOMPARE(w.lblFragy(2 * 32 + 1)->toolTip(), QString("<b>Bold</b> killed RedFox 1 time: grenade 1"));
  QCOMPARE(w.lblFragy(1)->toolTip(), QString());           // no count, no tool tip
  QCOMPARE(w.lblFragy(3 * 32 + 1)->toolTip(), QString());  // a row past the players
  // Kills box: weapons, headshots (by hit location or by means), team kills.
  QCOMPARE(w.txtKills(1)->toolTip(), QString("Weapons: kar98k_mp 2, mp44_mp 2\nHeadshots: 2\nTeam kills: 1"));
  QCOMPARE(w.txtKills(2)->toolTip(), QString());
  // Deaths box: suicides and falls are deaths too.
  QCOMPARE(w.txtDeaths(2)->toolTip(), QString("Killed by: kar98k_mp 2, mp44_mp 1, none 1"));
  // Bold's own grenade counts among Bold's deaths.
  QCOMPARE(w.txtDeaths(3)->toolTip(), QString("Killed by: grenade 1, mp44_mp 1"));
  // Column numbers: the name of the column's player.
  QCOMPARE(w.lblHrac(1)->toolTip(), QString("RedFox"));
  QCOMPARE(w.lblHrac(3)->toolTip(), QString("<b>Bold</b>"));
  QCOMPARE(w.lblHrac(4)->toolTip(), QString());
  // The design's own tool tips are as they were.
  QCOMPARE(w.lblKills->toolTip(), QString("Kills (without suicides and deaths by fall)"));
  // The kill lines name the players A and V.
  QCOMPARE(w.txtJmeno(1)->toolTip(), QString("3:09 ~ 9:55 (00:06:46)\nAlso played as: A, V"));

  // A screen reader reads the tool tip as the description; the name stays
  // what the eye sees.
  QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(w.lblFragy(2));
  // The accessible name is the visible text, while the description carries the tool tip.
  QCOMPARE(cell->text(QAccessible::Name), QString("3"));
  QCOMPARE(cell->text(QAccessible::Description), w.lblFragy(2)->toolTip());
  QAccessibleInterface* column = QAccessible::queryAccessibleInterface(w.lblHrac(3));
  QCOMPARE(column->text(QAccessible::Name), QString("3"));
  QCOMPARE(column->text(QAccessible::Description), QString("<b>Bold</b>"));
  QAccessibleInterface* kills = QAccessible::queryAccessibleInterface(w.txtKills(1));
  // For the kills box the visible number is read as its value: 2 + 2 kills = 4.
  QCOMPARE(kills->text(QAccessible::Value), QString("4"));
  QCOMPARE(kills->text(QAccessible::Description), w.txtKills(1)->toolTip());

  // The next game leaves no tool tip of this one behind.
  shown_.CurrentGame = 2;
  // Game 2's tool tips replace every one of game 1's; column 1 now names game 2's first player.
  w.VysledkyHry(shown_);
  QCOMPARE(w.lblFragy(2)->toolTip(), QString());
  QCOMPARE(w.lblHrac(3)->toolTip(), QString());
  QCOMPARE(w.lblHrac(1)->toolTip(), QString("P0"));
}

void TestVysledkyHry::encodingOfTheNames() {
  Open(
      "  0:00 InitGame: \\g_gametype\\dm\\gamename\\\xC0\xF0\xE5\xED\xE0\\mapname\\m\\\n"
      "  0:00 J;0;1;\xD7\xE5\xEB\xF1\xE8\n  5:00 ShutdownGame:\n");
  frmMain& w = *window_;
  // With the default setting each of the five name bytes becomes one character.
  QCOMPARE(w.txtJmeno(1)->text(), QString::fromUtf8(" 01 ×ĺëńč"));
  // Only the setting on shown_ changes; the redraw decodes the same analysed bytes again, for
  // names, game name and column tool tips alike.
  shown_.encoding = NameEncoding::Windows1251;
  w.VysledkyHry(shown_);
  QCOMPARE(w.txtJmeno(1)->text(), QString::fromUtf8(" 01 Челси"));
  QCOMPARE(w.lblGameInfo->text(), QString::fromUtf8("GAME: Арена (Deathmatch)"));
  QCOMPARE(w.lblHrac(1)->toolTip(), QString::fromUtf8("Челси"));
}

void TestVysledkyHry::everyGameOfTheRealLogs() {
  std::string why;
  const std::filesystem::path folder = fragtally::test::RealLogsFolder(&why);
  // Without the logs folder the test is skipped with the reason the helper filled in.
  if (folder.empty()) QSKIP(why.c_str());
  // A locale with a decimal comma, so a view that wrote the core's '.'
  // regardless would show.
  QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
  for (const fragtally::test::RealLog& log : fragtally::test::RealLogs()) {
    const QString name = QString::fromUtf8(log.file);
    const std::string bytes = fragtally::test::ReadFile(folder / log.file);
    QVERIFY2(!bytes.empty(), log.file);
    // A fresh window and tables for each log, so nothing shown for one log lingers into the next.
    window_ = std::make_unique<frmMain>();
    frmMain& w = *window_;
    fragtally::GameTables tables;
    ShownGame shown;
    shown.tables = &tables;
    shown.logFileName = name;
    fragtally::AnalyzeLog(tables, bytes, static_cast<int64_t>(bytes.size()));
    // The expected game count per log guards against the analysis splitting or merging games.
    QVERIFY2(tables.GameCount == log.games, log.file);
    for (int64_t g = 1; g <= tables.GameCount; ++g) {
      shown.CurrentGame = g;
      w.VysledkyHry(shown);
      // ',' matches the Czech locale set above.
      const fragtally::GameView view = fragtally::GameViewOf(fragtally::ComputeGameResults(tables, g), ',');
      const QByteArray where = (name + QStringLiteral(" game ") + QString::number(g)).toUtf8();
      QVERIFY2(w.lblSoubor->text() == name, where);
      // Texts that may hold log bytes go through FromLogBytes; plain numbers are compared
      // directly.
      QVERIFY2(w.lblGameInfo->text() == FromLogBytes(view.game_info), where);
      QVERIFY2(w.lblPocHracu->text() == FromLogBytes(view.players), where);
      QVERIFY2(w.lblTime->text() == FromLogBytes(view.time), where);
      QVERIFY2(w.lblHra->text() == FromLogBytes(view.games), where);
      QVERIFY2(Visible(w.cmdHraDalsi) == view.show_next, where);
      // Only the rows the core produced are checked.
      for (size_t r = 0; r < view.rows.size(); ++r) {
        const int s = static_cast<int>(r) + 1;
        const fragtally::RowView& row = view.rows[r];
        QVERIFY2(w.txtJmeno(s)->text() == FromLogBytes(row.name), where);
        QVERIFY2(w.txtJmeno(s)->toolTip() == FromLogBytes(fragtally::NameToolTip(row)), where);
        QVERIFY2(w.txtKills(s)->text() == QString::fromStdString(row.kills), where);
        QVERIFY2(w.txtDeaths(s)->text() == QString::fromStdString(row.deaths), where);
        QVERIFY2(w.txtScore(s)->text() == QString::fromStdString(row.score), where);
        QVERIFY2(w.txtFPM(s)->text() == QString::fromStdString(row.fpm), where);
        for (int v = 1; v <= 32; ++v) {
          QVERIFY2(w.lblFragy(32 * (s - 1) + v)->text() ==
                       QString::fromStdString(row.cells[static_cast<size_t>(v - 1)]),
                   where);
        }
      }
    }
  }
}

// QTEST_MAIN creates the application and runs every private slot; the .moc include below is needed
// because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestVysledkyHry)
#include "TestVysledkyHry.moc"
