// What a screen reader gets from the window: every button, label and text
// box with its text, tool tip and place.

#include <QAccessible>
#include <QLineEdit>
#include <QtTest>

#include "frmMain.h"

// Each slot builds its own frmMain and asks Qt's accessibility layer what it reports for chosen
// controls.
class TestAccessibility : public QObject {
  Q_OBJECT

 private slots:
  void buttonsAreNamedByTheirToolTips();
  void labelsAndTextBoxesReadTheirTexts();
  void everyControlIsInTheTree();
  void tableBoxesNameTheirColumn_data();
  void tableBoxesNameTheirColumn();
};

void TestAccessibility::buttonsAreNamedByTheirToolTips() {
  frmMain w;
  // Pairs each button with the name a screen reader must announce, which is the button's tool tip
  // text.
  const struct {
    QWidget* button;
    const char* name;
  } buttons[] = {{w.cmdOpenFile, "Open server log file"},
                 {w.cmdRestart, "Restart program"},
                 {w.cmdHraPred, "Previous game"},
                 {w.cmdHraDalsi, "Next game"}};
  for (const auto& b : buttons) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b.button);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Button);
    QCOMPARE(a->text(QAccessible::Name), QString::fromLatin1(b.name));
    // The press action lets an assistive tool activate the button, not only read it.
    QVERIFY(a->actionInterface() &&
            a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  }
}

void TestAccessibility::labelsAndTextBoxesReadTheirTexts() {
  frmMain w;
  // The window is shown so that the places reported on screen can be compared through mapToGlobal.
  w.show();
  w.lblGameInfo->setText(QStringLiteral("GAME: Arena (Team Deathmatch)"));
  w.lblGameInfo->show();
  QAccessibleInterface* info = QAccessible::queryAccessibleInterface(w.lblGameInfo);
  QCOMPARE(info->role(), QAccessible::StaticText);
  QCOMPARE(info->text(QAccessible::Name), QStringLiteral("GAME: Arena (Team Deathmatch)"));
  QCOMPARE(info->rect().topLeft(), w.mapToGlobal(QPoint(248, 24)));  // its place on the screen

  QAccessibleInterface* kills = QAccessible::queryAccessibleInterface(w.lblKills);
  QCOMPARE(kills->text(QAccessible::Description), QStringLiteral("Kills (without suicides and deaths by fall)"));

  // txtJmeno(3) is the name box of the third table row.
  QLineEdit* name = w.txtJmeno(3);
  name->setText(QStringLiteral(" 03 Anna"));
  name->setToolTip(QStringLiteral("3:09 ~ 7:40 (00:04:31)"));
  name->show();
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(name);
  QCOMPARE(box->role(), QAccessible::EditableText);
  QCOMPARE(box->text(QAccessible::Value), QStringLiteral(" 03 Anna"));
  QCOMPARE(box->text(QAccessible::Description), QStringLiteral("3:09 ~ 7:40 (00:04:31)"));
  // Row 3 lies two 16-pixel steps below row 1 at 112, so its top is 144, 8 px in from the left.
  QCOMPARE(box->rect().topLeft(), w.mapToGlobal(QPoint(8, 112 + 16 * 2)));

  // Cells are numbered row by row, 32 to a row, so 32 * 2 + 5 = 69 is the fifth cell of row 3.
  QLabel* cell = w.lblFragy(32 * 2 + 5);
  cell->setText(QStringLiteral("4"));
  cell->show();
  QCOMPARE(QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Name), QStringLiteral("4"));
}

void TestAccessibility::everyControlIsInTheTree() {
  // Walking down from the window reaches all 1,239 controls.
  frmMain w;
  int reached = 0;
  // Held in a std::function so that the lambda can call itself.
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface* child = node->child(i);
      // On failure QVERIFY returns from the lambda only; the failure is recorded and that node's
      // children are not walked.
      QVERIFY(child);
      // Only nodes backed by a QObject count, and the tableRow bands are left out because they
      // only group controls; the walk still goes down into them, so their boxes and cells count.
      if (QObject* o = child->object(); o && !o->objectName().startsWith(QLatin1String("tableRow"))) ++reached;
      walk(child);
    }
  };
  walk(QAccessible::queryAccessibleInterface(&w));
  // 1,239 is the same control count TestFrmMainDesign checks for this window.
  QCOMPARE(reached, 1239);
}

// One row per column of text boxes: the object name stem and the accessible name expected for its
// boxes.
void TestAccessibility::tableBoxesNameTheirColumn_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("name");
  QTest::newRow("name") << "txtJmeno"
                        << "Name";
  QTest::newRow("kills") << "txtKills"
                         << "Kills";
  QTest::newRow("deaths") << "txtDeaths"
                          << "Deaths";
  QTest::newRow("score") << "txtScore"
                         << "Score";
  QTest::newRow("frags per minute") << "txtFPM"
                                    << "Frags per minute";
}

void TestAccessibility::tableBoxesNameTheirColumn() {
  // A box read as "29, edit" gave no clue which column it was; its name is
  // the column, its place the row's band, its value the count.
  QFETCH(QString, box);
  QFETCH(QString, name);
  frmMain w;
  // The first, a middle and the last of the 32 rows.
  for (int r : {1, 17, 32}) {
    // Array members carry object names such as txtKills(17).
    auto* edit = w.findChild<QLineEdit*>(QStringLiteral("%1(%2)").arg(box).arg(r));
    QVERIFY(edit);
    edit->setText(QString());  // an empty box too has its name
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(edit);
    QCOMPARE(a->text(QAccessible::Name), name);
    // The box's parent in the tree is its row's band, which reads as Row and the row number.
    QCOMPARE(a->parent()->text(QAccessible::Name), QStringLiteral("Row %1").arg(r));
  }
  // The window itself reads as a window, with its title.
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
  QCOMPARE(window->role(), QAccessible::Window);
  QCOMPARE(window->text(QAccessible::Name), w.windowTitle());
}

// QTEST_MAIN supplies main with the QApplication the widgets need.
QTEST_MAIN(TestAccessibility)
#include "TestAccessibility.moc"
