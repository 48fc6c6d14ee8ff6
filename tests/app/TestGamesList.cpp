// The games list: its model and filter (checked by QAbstractItemModelTester),
// sorting and filtering, showing a game from the list and the list
// following the main window, a followed log, and what it remembers.

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

#include <memory>

#include "AppShell.h"
#include "AppTestSupport.h"
#include "GamesModel.h"
#include "GamesWindow.h"
#include "SeasonFixture.h"
#include "SeasonWindows.h"
#include "Session.h"
#include "frmMain.h"

// Drives the shell's games list against a two-log season of four games, which init opens afresh
// for each test. Each test opens the list with Ctrl+L through OpenList and reads the game numbers
// back through Shown. Shown walks the view's model, so the sorting and filtering a user sees are
// what gets checked. The source model and the filter are wrapped in QAbstractItemModelTester while
// rows change, so an inconsistent model signal fails the test. remembersPlaceAndColumns restarts
// the shell and reopens the paths kept in season_.
class TestGamesList : public QObject, public test::ShellFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup() { Cleanup(); }
  void rowsOfTheSeason();
  void sortAndFilter_data();
  void sortAndFilter();
  void returnAndDoubleClickShowTheGame();
  void selectionFollowsTheMainWindow();
  void keepsUpWithAFollowedLog();
  void remembersPlaceAndColumns();

 private:
  // The shortcut goes through the shell's key handling rather than a direct call, so the key
  // binding is tested too. A games window that exists but stays hidden counts as not opened and
  // gives nullptr.
  GamesWindow* OpenList() {
    Key(Qt::Key_L, Qt::ControlModifier);
    GamesWindow* list = shell_->current()->season()->games();
    return list && list->isVisible() ? list : nullptr;
  }
  // The game numbers the list shows, top to bottom.
  QList<int> Shown(GamesWindow* list) const {
    QList<int> games;
    // The view's model hides rows that list->model() keeps: rowsOfTheSeason has four source rows
    // but three shown. So this reads the sorted and filtered order, and GameRole gives the game
    // number rather than the display text.
    QAbstractItemModel* m = list->view()->model();
    for (int r = 0; r < m->rowCount(); ++r) games.append(m->index(r, 0).data(GamesModel::GameRole).toInt());
    return games;
  }
  // Paths of the two logs written by init, in the order given to OpenLogs. They are kept so that
  // remembersPlaceAndColumns can open the same season after a restart.
  QStringList season_;
};

// The count of four confirms that both logs were read before any test looks at the list: games 1
// and 2 come from a.log and games 3 and 4 from b.log, as rowsOfTheSeason shows.
void TestGamesList::init() {
  QVERIFY(Init(false));
  season_ = {Write("a.log", test::SeasonLogA()), Write("b.log", test::SeasonLogB())};
  shell_->OpenLogs(season_);
  QVERIFY(WaitForRead());
  QCOMPARE(shell_->session().GameCount(), 4);
}

void TestGamesList::rowsOfTheSeason() {
  GamesWindow* list = OpenList();
  QVERIFY(list);
  // The testers are built before any row is read, so their checks on construction and on every
  // later signal, including those from Update below, report through QtTest.
  QAbstractItemModelTester sourceTester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  QAbstractItemModelTester filterTester(list->filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  GamesModel* m = list->model();
  QCOMPARE(m->rowCount(), 4);
  // Joins every column of one source row with '|', so a single string compares a whole row. An
  // empty last cell, such as a game with no winner, leaves a trailing '|'.
  const auto row = [m](int r) {
    QStringList cells;
    for (int c = 0; c < GamesModel::kColumns; ++c) cells.append(m->index(r, c).data().toString());
    return cells.join('|');
  };
  QCOMPARE(row(0), QString("1|a.log|0:00|00:09:00|Team Deathmatch|harbor|2|"));
  QCOMPARE(row(1), QString("2|a.log|10:00|00:00:30|Deathmatch|dock|0|"));
  QCOMPARE(row(2), QString("3|b.log|0:00|00:20:00|Team Deathmatch|harbor|1|allies"));
  QCOMPARE(row(3), QString("4|b.log|21:00|00:01:00|Search and Destroy|mill|2|"));
  // Walks all kColumns headers, so adding a column without accessible header text fails here.
  for (int c = 0; c < GamesModel::kColumns; ++c) {
    QVERIFY(!m->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString().isEmpty());
  }
  // Games without players are hidden by default.
  QVERIFY(list->hideEmptyBox()->isChecked());
  // Game 2 has 0 players (row 1 above), so the box, checked by default, drops it from the shown
  // rows while the source keeps all four.
  QCOMPARE(Shown(list), (QList<int>{1, 3, 4}));
  // Rows made again and added while the testers watch.
  list->Update();
}

// Each case gives the text typed into the filter box, the hide-empty state, a sort column and an
// order, and the game numbers expected from top to bottom. The order is stored as an int and cast
// back in sortAndFilter.
void TestGamesList::sortAndFilter_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<bool>("hideEmpty");
  QTest::addColumn<int>("column");
  QTest::addColumn<int>("order");
  QTest::addColumn<QList<int>>("games");
  const int up = Qt::AscendingOrder, down = Qt::DescendingOrder;
  QTest::newRow("all, by number") << "" << false << int(GamesModel::Number) << up << QList<int>{1, 2, 3, 4};
  QTest::newRow("by number, down") << "" << false << int(GamesModel::Number) << down << QList<int>{4, 3, 2, 1};
  // The lengths from rowsOfTheSeason are 30 s (game 2), 1 min (4), 9 min (1) and 20 min (3).
  QTest::newRow("by length") << "" << false << int(GamesModel::Length) << up << QList<int>{2, 4, 1, 3};
  // The player counts are 2, 0, 1 and 2 for games 1 to 4. With game 2 hidden, games 1 and 4 tie at
  // 2 and are expected as 1 then 4.
  QTest::newRow("by players, down") << "" << true << int(GamesModel::Players) << down << QList<int>{1, 4, 3};
  // The maps are dock (2), harbor (1 and 3) and mill (4). The two harbor games are expected in
  // number order.
  QTest::newRow("by map") << "" << false << int(GamesModel::Map) << up << QList<int>{2, 1, 3, 4};
  // Descending by log puts the b.log games (3, 4) before the a.log games (1, 2), with each pair
  // still in ascending number.
  QTest::newRow("by log, down") << "" << false << int(GamesModel::Log) << down << QList<int>{3, 4, 1, 2};
  // The filter text matches map names as well as players: harbor is the map of games 1 and 3.
  QTest::newRow("a map") << "harbor" << true << int(GamesModel::Number) << up << QList<int>{1, 3};
  // Upper-case ANNA still finds games 1 and 4, so matching ignores letter case.
  QTest::newRow("a player, any case") << "ANNA" << true << int(GamesModel::Number) << up << QList<int>{1, 4};
  // Whether the caret codes sit in the stored name or in the typed text, the plain name matches
  // the same games 1 and 4.
  QTest::newRow("colour codes ignored in names")
      << "redfox" << true << int(GamesModel::Number) << up << QList<int>{1, 4};
  QTest::newRow("colour codes ignored when typed")
      << "^3red^7fox" << true << int(GamesModel::Number) << up << QList<int>{1, 4};
  QTest::newRow("part of a name") << "ert" << true << int(GamesModel::Number) << up << QList<int>{3};
  // Hide-empty applies on top of the text: dock matches only game 2, which has no players, so the
  // checked box leaves nothing.
  QTest::newRow("an empty game's map, hidden") << "dock" << true << int(GamesModel::Number) << up << QList<int>{};
  QTest::newRow("an empty game's map, shown") << "dock" << false << int(GamesModel::Number) << up << QList<int>{2};
  QTest::newRow("nothing matches") << "zzz" << false << int(GamesModel::Number) << up << QList<int>{};
}

// The filter is read back from the view only after both the text and the sort have been applied.
// The tester on the filter sees every row removal and reorder along the way.
void TestGamesList::sortAndFilter() {
  QFETCH(QString, filter);
  QFETCH(bool, hideEmpty);
  QFETCH(int, column);
  QFETCH(int, order);
  QFETCH(QList<int>, games);
  GamesWindow* list = OpenList();
  QVERIFY(list);
  QAbstractItemModelTester tester(list->filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  list->hideEmptyBox()->setChecked(hideEmpty);
  // keyClicks sends each character to the box as a key event, as a user would type it. An empty
  // filter sends nothing.
  QTest::keyClicks(list->filterBox(), filter);
  list->view()->sortByColumn(column, static_cast<Qt::SortOrder>(order));
  QCOMPARE(Shown(list), games);
}

void TestGamesList::returnAndDoubleClickShowTheGame() {
  GamesWindow* list = OpenList();
  QVERIFY(list);
  QTreeView* view = list->view();
  // With game 2 hidden by default, the shown rows are games 1, 3 and 4, so view row 2 is game 4
  // and row 1 is game 3.
  view->setCurrentIndex(view->model()->index(2, 0));  // game 4
  QTest::keyClick(view, Qt::Key_Return);
  // QTRY_ allows showing the game to finish after the key event returns. The map label mill
  // identifies game 4.
  QTRY_COMPARE(shell_->window()->lblGameInfoMapname->text(), QString("mill"));
  QCOMPARE(shell_->session().CurrentGame(), 4);
  const QModelIndex game3 = view->model()->index(1, 0);
  // A double click is a press, a release, then the double click.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(game3).center());
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(game3).center());
  QTRY_COMPARE(shell_->session().CurrentGame(), 3);
  QTRY_COMPARE(shell_->window()->lblGameInfoMapname->text(), QString("harbor"));

  // From the filter box: Return shows the first game it leaves, Down goes
  // into the list.
  view->selectionModel()->clearSelection();
  // Typing mill leaves only game 4, and Return shows it even though the selection was just
  // cleared.
  QTest::keyClicks(list->filterBox(), "mill");
  QTest::keyClick(list->filterBox(), Qt::Key_Return);
  QTRY_COMPARE(shell_->session().CurrentGame(), 4);
  // Down moves into the view with the current row on game 4, the only row left.
  QTest::keyClick(list->filterBox(), Qt::Key_Down);
  QCOMPARE(view->currentIndex().data(GamesModel::GameRole).toInt(), 4);
}

void TestGamesList::selectionFollowsTheMainWindow() {
  GamesWindow* list = OpenList();
  QVERIFY(list);
  // Gives 0 when no row or more than one row is selected, so a current game that the filter hides
  // reads as 0.
  const auto selected = [list] {
    const QModelIndexList rows = list->view()->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().data(GamesModel::GameRole).toInt() : 0;
  };
  QCOMPARE(selected(), 1);
  shell_->cmdHraDalsi_Click();  // game 2: hidden, no players
  QCOMPARE(selected(), 0);
  // Stepping on to game 3, which is shown, selects its row again.
  shell_->cmdHraDalsi_Click();
  QCOMPARE(selected(), 3);
  // Sorted otherwise, the same game stays selected.
  list->view()->sortByColumn(GamesModel::Number, Qt::DescendingOrder);
  QCOMPARE(selected(), 3);
  // End in the main window moves to the last game, 4, and the list selection follows. QTRY_ waits
  // in case the change lands after Key returns.
  Key(Qt::Key_End);
  QTRY_COMPARE(selected(), 4);
}

// Starts over with Init(true) instead of init's Init(false), with one log of two games, and then
// appends a third game to that file on disk.
void TestGamesList::keepsUpWithAFollowedLog() {
  Cleanup();
  QVERIFY(Init(true));
  const QString live = Write("live.log", test::SeasonLogA());
  shell_->OpenLogs({live});
  QVERIFY(WaitForRead());
  GamesWindow* list = OpenList();
  QVERIFY(list);
  QAbstractItemModelTester tester(list->filter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  QCOMPARE(list->model()->rowCount(), 2);
  // The appended game is on map cellar with 3 players. The source model must grow from 2 rows to 3
  // within 5000 ms, without the log being reopened.
  QVERIFY(test::WriteFile(live, test::Game("cellar", 3), QIODevice::Append));
  QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 3, 5000);
  // Game 2 is still hidden for having no players. The new game is numbered 3, following on from
  // the two already read.
  QTRY_COMPARE(Shown(list), (QList<int>{1, 3}));
  QCOMPARE(list->model()->index(2, GamesModel::Map).data().toString(), QString("cellar"));
  QCOMPARE(list->model()->index(2, GamesModel::Players).data().toString(), QString("3"));
}

void TestGamesList::remembersPlaceAndColumns() {
  GamesWindow* list = OpenList();
  QVERIFY(list);
  // The size, the moved Map section and the 77-pixel Winner width are what the reopened window
  // must restore. The window is closed before the restart, so the state checked is the one it was
  // left in.
  list->resize(640, 300);
  list->view()->header()->moveSection(GamesModel::Map, 0);
  list->view()->header()->resizeSection(GamesModel::Winner, 77);
  list->close();
  // A fresh window (after a restart) opens as the last one was left.
  const QPointer<GamesWindow> old(list);
  shell_->cmdRestart_Click();
  QTRY_VERIFY(old.isNull());
  shell_->OpenLogs(season_);
  QVERIFY(WaitForRead());
  GamesWindow* again = OpenList();
  QVERIFY(again);
  QCOMPARE(again->size(), QSize(640, 300));
  // logicalIndex(0) being Map means the moved section still comes first visually.
  QCOMPARE(again->view()->header()->logicalIndex(0), int(GamesModel::Map));
  QCOMPARE(again->view()->header()->sectionSize(GamesModel::Winner), 77);
}

QTEST_MAIN(TestGamesList)
#include "TestGamesList.moc"
