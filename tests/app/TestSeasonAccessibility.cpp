// The season's windows as a screen reader gets them: each window reads as a
// window with its name, every box, button and heading has a name, and the
// tables give their headings and cells by row and column.

#include <QAccessible>
#include <QInputDialog>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

#include <functional>

#include "AppShell.h"
#include "AppTestSupport.h"
#include "GamesWindow.h"
#include "PlayersWindow.h"
#include "SeasonFixture.h"
#include "SeasonWindows.h"
#include "frmMain.h"

namespace {

// Every object below node, with a name a screen reader would say, in
// "role name" form; the roles it announces by name must have one.
QStringList Unnamed(QAccessibleInterface* node) {
  static const QList<QAccessible::Role> kNamed{
      QAccessible::Button, QAccessible::CheckBox, QAccessible::SpinBox,      QAccessible::EditableText,
      QAccessible::Table,  QAccessible::Tree,     QAccessible::ColumnHeader, QAccessible::Window,
      QAccessible::Dialog, QAccessible::ComboBox,
  };
  QStringList unnamed;
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* at) {
    if (at->state().invisible) return;
    if (kNamed.contains(at->role()) && at->text(QAccessible::Name).isEmpty()) {
      unnamed.append(QStringLiteral("%1 %2").arg(at->role()).arg(at->object() ? at->object()->objectName() : ""));
    }
    for (int i = 0; i < at->childCount(); ++i) {
      if (QAccessibleInterface* child = at->child(i)) walk(child);
    }
  };
  walk(node);
  return unnamed;
}

}  // namespace

class TestSeasonAccessibility : public QObject, public test::ShellFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup() { Cleanup(); }
  void windowsReadAsWindows();
  void tablesReadTheirHeadingsAndCells_data();
  void tablesReadTheirHeadingsAndCells();
  void findAsksForANamedBox();

 private:
  SeasonWindows* Season() const { return shell_->current()->season(); }
  QWidget* OpenWindow(const QString& which) {
    Key(which == "games" ? Qt::Key_L : Qt::Key_P, Qt::ControlModifier);
    QWidget* window = which == "games" ? static_cast<QWidget*>(Season()->games()) : Season()->players();
    return window && window->isVisible() ? window : nullptr;
  }
};

void TestSeasonAccessibility::init() {
  QVERIFY(Init(false));
  shell_->OpenLogs({Write("a.log", test::SeasonLogA()), Write("b.log", test::SeasonLogB())});
  QVERIFY(WaitForRead());
}

void TestSeasonAccessibility::windowsReadAsWindows() {
  // Plain widgets made windows read as nameless fillers; a screen reader
  // did not say which window came to the front.
  const QList<std::pair<QWidget*, QString>> windows{{shell_->window(), shell_->window()->windowTitle()},
                                                    {OpenWindow("games"), QStringLiteral("Games")},
                                                    {OpenWindow("players"), QStringLiteral("Players")}};
  for (const auto& [window, name] : windows) {
    QVERIFY(window);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window);
    QCOMPARE(a->role(), QAccessible::Window);
    QCOMPARE(a->text(QAccessible::Name), name);
    QVERIFY2(Unnamed(a).isEmpty(), qPrintable(Unnamed(a).join(", ")));
  }
}

void TestSeasonAccessibility::tablesReadTheirHeadingsAndCells_data() {
  QTest::addColumn<QString>("window");
  QTest::newRow("games") << "games";
  QTest::newRow("players") << "players";
}

void TestSeasonAccessibility::tablesReadTheirHeadingsAndCells() {
  QFETCH(QString, window);
  QWidget* opened = OpenWindow(window);
  QVERIFY(opened);
  QTreeView* view = window == "games" ? Season()->games()->view() : Season()->players()->view();
  QLineEdit* filter = window == "games" ? Season()->games()->filterBox() : Season()->players()->filterBox();
  // The filter box and the button that clears it, which shows once there
  // is text.
  filter->setText(QStringLiteral("a"));
  QVERIFY2(Unnamed(QAccessible::queryAccessibleInterface(opened)).isEmpty(),
           qPrintable(Unnamed(QAccessible::queryAccessibleInterface(opened)).join(", ")));
  filter->clear();

  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
  QVERIFY(!table->text(QAccessible::Name).isEmpty());
  QAccessibleTableInterface* cells = table->tableInterface();
  QVERIFY(cells);
  const QAbstractItemModel* model = view->model();
  QVERIFY(model->rowCount() > 0);
  QCOMPARE(cells->columnCount(), model->columnCount());
  QTRY_COMPARE(cells->rowCount(), model->rowCount());  // once the view has laid its rows out
  for (int c = 0; c < model->columnCount(); ++c) {
    const QString heading = model->headerData(c, Qt::Horizontal).toString();
    QVERIFY(!heading.isEmpty());
    QAccessibleInterface* cell = cells->cellAt(0, c);
    QVERIFY(cell);
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    QVERIFY(place);
    QCOMPARE(place->rowIndex(), 0);
    QCOMPARE(place->columnIndex(), c);
    // The heading a reader says with the cell, and the cell's own text.
    const QList<QAccessibleInterface*> headers = place->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.first()->text(QAccessible::Name), heading);
    QCOMPARE(cell->text(QAccessible::Name), model->index(0, c).data().toString());
  }
}

void TestSeasonAccessibility::findAsksForANamedBox() {
  QString boxName, labelBuddy;
  test::Answer<QInputDialog> answer([&](QInputDialog* dialog) {
    auto* box = dialog->findChild<QLineEdit*>();
    boxName = box ? QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name) : QString();
    QVERIFY2(Unnamed(QAccessible::queryAccessibleInterface(dialog)).isEmpty(),
             qPrintable(Unnamed(QAccessible::queryAccessibleInterface(dialog)).join(", ")));
    dialog->reject();
  });
  Key(Qt::Key_F, Qt::ControlModifier);
  QTRY_COMPARE(answer.answered(), 1);
  QCOMPARE(boxName, QStringLiteral("Player's name"));
}

QTEST_MAIN(TestSeasonAccessibility)
#include "TestSeasonAccessibility.moc"
