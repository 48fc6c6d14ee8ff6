// The players window: the season totals the report prints, in a model
// checked by QAbstractItemModelTester; sorting, the filter and the minimum
// play time for rates as tables of cases; a double click opens the games
// list filtered to the player; a followed log adds up as it grows.

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTreeView>
#include <QtTest>

#include "AppShell.h"
#include "AppTestSupport.h"
#include "GamesWindow.h"
#include "PlayersWindow.h"
#include "SeasonFixture.h"
#include "SeasonWindows.h"
#include "Session.h"

// Exercises the shell's players window over the same two-log season, which init opens for each
// test. OpenPlayers opens it with Ctrl+P and gives null unless it becomes visible. Column reads
// one column's display text from whichever model it is given: the source model for raw totals, or
// the view's model for what the user sees. The model and the filter are watched by
// QAbstractItemModelTester while rows change. The last test checks that quitting hides every
// top-level window.
class TestPlayers : public QObject, public test::ShellFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup() { Cleanup(); }
  void totalsOfTheSeason();
  void sortFilterAndMinimum_data();
  void sortFilterAndMinimum();
  void doubleClickListsThePlayersGames();
  void addsUpAsTheLogGrows();
  void quitClosesTheSeasonWindows();

 private:
  // As with the games list, the window comes from the current season and counts as opened only
  // once it is visible.
  PlayersWindow* OpenPlayers() {
    Key(Qt::Key_P, Qt::ControlModifier);
    PlayersWindow* players = shell_->current()->season()->players();
    return players && players->isVisible() ? players : nullptr;
  }
  // Works on any model, so it can read the source for raw rows or the view's model for sorted,
  // filtered rows. An empty model gives an empty list.
  static QStringList Column(QAbstractItemModel* m, int column) {
    QStringList cells;
    for (int r = 0; r < m->rowCount(); ++r) cells.append(m->index(r, column).data().toString());
    return cells;
  }
};

// Every test here starts with Init(true). addsUpAsTheLogGrows expects lines appended to a log to
// reach the model without reopening it.
void TestPlayers::init() {
  QVERIFY(Init(true));
  shell_->OpenLogs({Write("a.log", test::SeasonLogA()), Write("b.log", test::SeasonLogB())});
  QVERIFY(WaitForRead());
}

void TestPlayers::totalsOfTheSeason() {
  PlayersWindow* players = OpenPlayers();
  QVERIFY(players);
  QAbstractItemModelTester tester(players->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  QAbstractItemModelTester filterTester(players->filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  // A minimum of 0 minutes gives every player a rate. With 5 minutes, the players under five
  // minutes of play show — instead, as the rates-under-a-minimum case checks.
  players->minimumBox()->setValue(0);
  // Finds a source row by case-sensitive name, so Anna and anna are separate rows, and joins all
  // kColumns cells with '|'. It gives an empty string when no row has that name, which fails the
  // comparison.
  const auto row = [players](const QString& name) {
    PlayersModel* m = players->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      if (m->index(r, PlayersModel::Name).data().toString() != name) continue;
      QStringList cells;
      for (int c = 0; c < PlayersModel::kColumns; ++c) cells.append(m->index(r, c).data().toString());
      return cells.join('|');
    }
    return QString();
  };
  // Names as the report adds them up: colour codes removed, letter case kept.
  QCOMPARE(players->model()->rowCount(), 5);
  // The eighth cell is the second cell over the play time: 2 over 8 min 59 s gives 0.22, and for
  // anna 1 over 58 s gives 1.03. The fifth cell is the second minus the third, signed, as +2 or
  // -2.
  QCOMPARE(row("Anna"), QString::fromUtf8("Anna|1|2|0|+2|—|00:08:59|0.22|2|0|0|0|gun"));
  QCOMPARE(row("RedFox"), QString::fromUtf8("RedFox|1|0|2|-2|0.00|00:08:58|0.00|0|0|0|0|—"));
  QCOMPARE(row("Bert"), QString::fromUtf8("Bert|1|0|0|0|—|00:19:59|0.00|0|0|1|0|—"));
  QCOMPARE(row("anna"), QString::fromUtf8("anna|1|1|0|+1|—|00:00:58|1.03|1|0|0|0|gun"));
  // Walks all kColumns headers, so a column added without accessible header text fails here.
  for (int c = 0; c < PlayersModel::kColumns; ++c) {
    QVERIFY(!players->model()->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString().isEmpty());
  }
}

// Each case gives the filter text, the minimum in minutes, the sort column and order, the column
// read back (shown), and that column's expected cells from top to bottom.
void TestPlayers::sortFilterAndMinimum_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<int>("minutes");
  QTest::addColumn<int>("column");
  QTest::addColumn<int>("order");
  QTest::addColumn<int>("shown");  // the column compared
  QTest::addColumn<QStringList>("cells");
  const int up = Qt::AscendingOrder, down = Qt::DescendingOrder;
  const int name = PlayersModel::Name, fpm = PlayersModel::FragsPerMinute;
  // Play times rise from anna (58 s) through redfox and RedFox (8:58) to Anna (8:59) and Bert
  // (19:59).
  QTest::newRow("by play time") << "" << 0 << int(PlayersModel::PlayTime) << up << name
                                << QStringList{"anna", "redfox", "RedFox", "Anna", "Bert"};
  QTest::newRow("by play time, down") << "" << 0 << int(PlayersModel::PlayTime) << down << name
                                      << QStringList{"Bert", "Anna", "RedFox", "redfox", "anna"};
  // With no minimum, anna's 1.03 sorts above Anna's 0.22.
  QTest::newRow("by rate") << "anna" << 0 << fpm << down << name << QStringList{"anna", "Anna"};
  // Below the minimum the rate is missing, and sorts below every rate.
  QTest::newRow("by rate, a minimum") << "anna" << 5 << fpm << down << name << QStringList{"Anna", "anna"};
  // Read in play-time order, the two players under 5 minutes show —, and the rest keep their
  // rates.
  QTest::newRow("rates under a minimum") << "" << 5 << int(PlayersModel::PlayTime) << up << fpm
                                         << QStringList{"—", "—", "0.00", "0.22", "0.00"};
  // RED matches both redfox and RedFox: the filter ignores case even though the two rows stay
  // separate.
  QTest::newRow("a filter, any case") << "RED" << 0 << int(PlayersModel::PlayTime) << up << name
                                      << QStringList{"redfox", "RedFox"};
  QTest::newRow("a filter matching nobody") << "zed" << 0 << name << up << name << QStringList{};
}

// The cells are read from the view's model after the minimum, the filter and the sort have all
// been applied, so they are exactly what the window shows.
void TestPlayers::sortFilterAndMinimum() {
  QFETCH(QString, filter);
  QFETCH(int, minutes);
  QFETCH(int, column);
  QFETCH(int, order);
  QFETCH(int, shown);
  QFETCH(QStringList, cells);
  PlayersWindow* players = OpenPlayers();
  QVERIFY(players);
  QAbstractItemModelTester tester(players->filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  players->minimumBox()->setValue(minutes);
  QTest::keyClicks(players->filterBox(), filter);
  players->view()->sortByColumn(column, static_cast<Qt::SortOrder>(order));
  QCOMPARE(Column(players->view()->model(), shown), cells);
}

void TestPlayers::doubleClickListsThePlayersGames() {
  PlayersWindow* players = OpenPlayers();
  QVERIFY(players);
  QTest::keyClicks(players->filterBox(), "bert");
  QTreeView* view = players->view();
  // Filtering on bert leaves one row, at view row 0, which the click and the double click both
  // hit.
  const QRect at = view->visualRect(view->model()->index(0, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at.center());
  GamesWindow* games = shell_->current()->season()->games();
  QTRY_VERIFY(games && games->isVisible());
  // The games list is filtered on the name as the model spells it, Bert, not on the typed bert.
  QCOMPARE(games->filterBox()->text(), QString("Bert"));
  QAbstractItemModel* list = games->view()->model();
  // Only game 3 has Bert, as the part-of-a-name case ert shows in TestGamesList.
  QCOMPARE(list->rowCount(), 1);
  QCOMPARE(list->index(0, 0).data().toString(), QString("3"));
}

void TestPlayers::addsUpAsTheLogGrows() {
  PlayersWindow* players = OpenPlayers();
  QVERIFY(players);
  QAbstractItemModelTester tester(players->filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  QCOMPARE(players->model()->rowCount(), 5);
  // The last of the season's paths is b.log, and the new game is appended there.
  const QString b = shell_->session().LogPaths().last();
  // The builder writes one game on map yard in which Zoe and Bert join. Bert already has a row, so
  // only Zoe adds one: 5 rows become 6.
  QVERIFY(test::WriteFile(
      b,
      test::LogBuilder().Init(" 30:00", "yard").Join(" 30:01", 0, "Zoe").Join(" 30:02", 1, "Bert").Shutdown(" 40:00"),
      QIODevice::Append));
  QTRY_COMPARE_WITH_TIMEOUT(players->model()->rowCount(), 6, 5000);
  QCOMPARE(Column(players->model(), PlayersModel::Name).contains("Zoe"), true);
}

// Quit closes the main window; the games list and the players window go
// with it, so the program ends rather than running on without it.
void TestPlayers::quitClosesTheSeasonWindows() {
  PlayersWindow* players = OpenPlayers();
  QVERIFY(players);
  // ShowGames opens the games list directly, without the shortcut, so both season windows are open
  // before quitting.
  shell_->current()->season()->ShowGames();
  GamesWindow* games = shell_->current()->season()->games();
  QVERIFY(games && games->isVisible());
  Key(Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(!shell_->window()->isVisible());
  QVERIFY(!players->isVisible());
  QVERIFY(!games->isVisible());
  // Guards the loop below, which would pass without checking anything if there were no top-level
  // widgets.
  QVERIFY(QApplication::topLevelWidgets().size() > 0);
  // On failure, QVERIFY2 prints the title of any window still visible.
  for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY2(!w->isVisible(), qPrintable(w->windowTitle()));
}

QTEST_MAIN(TestPlayers)
#include "TestPlayers.moc"
