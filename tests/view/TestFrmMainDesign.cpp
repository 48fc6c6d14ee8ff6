// The main window as created: every control, where it is, how it looks,
// what is visible and where the keyboard goes.

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "Fonts.h"
#include "frmMain.h"

namespace {

// RGB colours the design is checked against.
const QColor kMaroon(128, 0, 0);
const QColor kLightGrey(224, 224, 224);
const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kDarkGrey(64, 64, 64);
const QColor kDarkRed(64, 0, 0);
const QColor kBlack(0, 0, 0);
// A default-constructed QColor is invalid, and labels() reads an invalid background as no filled
// background.
const QColor kTransparent;  // label without a background of its own

// Expected fonts come from TahomaFont itself, so the checks follow whichever face it resolves to
// here.
QFont ExpectedFont(int px, bool bold) { return TahomaFont(px, bold); }

}  // namespace

// init makes a fresh window before every test function and cleanup destroys it after, so no test
// sees another's shown controls, texts or focus.
class TestFrmMainDesign : public QObject {
  Q_OBJECT

 private slots:
  void init() { w = std::make_unique<frmMain>(); }
  void cleanup() { w.reset(); }

  void window();
  void controlCounts_data();
  void controlCounts();
  void labels_data();
  void labels();
  void otherSingleControls();
  void arrayMembers_data();
  void arrayMembers();
  void rowColoursAlternate();
  void arraysHoldEveryMemberInOrder();
  void onlyOpenButtonVisibleAtStart();
  void drawingOrder();
  void textBoxesAreFlatEditableAndOutsideTabOrder();
  void tabOrderAndStartFocus();
  void fontsResolveToCloseFace();
  void tightCaptionsFit_data();
  void tightCaptionsFit();
  void backgroundDrawnUnscaled();

 private:
  // Finds a descendant at any depth by object name, or nullptr when there is none.
  QWidget* child(const QString& name) const { return w->findChild<QWidget*>(name); }
  // Every control of the design, bottom first. The transparent bands of the
  // table ("tableRows") and of its rows ("tableRow1" ...) only group
  // controls and are not controls themselves.
  QList<QWidget*> Controls() const {
    QList<QWidget*> controls;
    for (QWidget* c : w->findChildren<QWidget*>()) {
      // findChildren is recursive, so the cells and boxes inside the row bands are included.
      if (!c->objectName().startsWith(QLatin1String("tableRow"))) controls << c;
    }
    return controls;
  }
  // Geometry in window coordinates, whatever the control's parent.
  QRect InWindow(const QWidget* c) const { return QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size()); }
  // The window under test, created by init and destroyed by cleanup.
  std::unique_ptr<frmMain> w;
};

void TestFrmMainDesign::window() {
  // Minimum and maximum equal to the size fix the window at 854 by 661.
  QCOMPARE(w->size(), QSize(854, 661));
  QCOMPARE(w->minimumSize(), QSize(854, 661));
  QCOMPARE(w->maximumSize(), QSize(854, 661));
  const Qt::WindowFlags flags = w->windowFlags();
  // CustomizeWindowHint with only the title hint leaves out the minimize and maximize buttons.
  QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
  QVERIFY(flags.testFlag(Qt::WindowTitleHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(w->isWindow());
  QVERIFY(!w->windowIcon().isNull());
  QVERIFY(w->windowTitle().isEmpty());  // the start-up code sets it
  const QRect available = w->screen()->availableGeometry();
  // Centred on the available screen area to within one pixel, allowing for rounding of odd sizes.
  QVERIFY(qAbs(w->geometry().center().x() - available.center().x()) <= 1);
  QVERIFY(qAbs(w->geometry().center().y() - available.center().y()) <= 1);
  QVERIFY(!w->imgLevelshot->picture().isNull());
  // Two pixels smaller each way than the view's 152 by 82 that otherSingleControls checks.
  QCOMPARE(w->imgLevelshot->picture().size(), QSize(150, 80));
}

void TestFrmMainDesign::controlCounts_data() {
  QTest::addColumn<int>("count");
  // Each row pairs an object name stem with how many controls carry it; single controls are named
  // plainly, array members as stem(k).
  const std::pair<const char*, int> rows[] = {
      {"cmdOpenFile", 1},
      {"cmdRestart", 1},
      {"cmdHraPred", 1},
      {"cmdHraDalsi", 1},
      {"imgLevelshot", 1},
      {"shpStin", 1},
      {"shpPozadi", 1},
      {"lblSouborL", 1},
      {"lblSoubor", 1},
      {"lblGameTypeL", 1},
      {"lblGameInfo", 1},
      {"lblMapname", 1},
      {"lblGameInfoMapname", 1},
      {"lblPocHracuL", 1},
      {"lblPocHracu", 1},
      {"lblTimeL", 1},
      {"lblTime", 1},
      {"lblJmeno", 1},
      {"lblKills", 1},
      {"lblDeaths", 1},
      {"lblScore", 1},
      {"lblFPM", 1},
      {"lblHra", 1},
      {"txtJmeno", 32},
      {"txtKills", 32},
      {"txtDeaths", 32},
      {"txtScore", 32},
      {"txtFPM", 32},
      {"lblHrac", 32},
      {"lblFragy", 1024},
  };
  // The stem is also the data tag, which controlCounts reads back.
  for (const auto& [name, count] : rows) QTest::newRow(name) << count;
}

void TestFrmMainDesign::controlCounts() {
  QFETCH(int, count);
  const QString name = QString::fromLatin1(QTest::currentDataTag());
  // Matches the bare name or the name with a number in brackets, txtKills(17) capturing 17; the
  // anchors keep lblHra from matching lblHrac members and lblSoubor from matching lblSouborL.
  const QRegularExpression member("^" + name + "(\\((\\d+)\\))?$");
  QList<int> indices;
  const auto children = Controls();
  for (const QWidget* c : children) {
    const auto m = member.match(c->objectName());
    // A plain name counts as index 0.
    if (m.hasMatch()) indices << (m.captured(2).isEmpty() ? 0 : m.captured(2).toInt());
  }
  QCOMPARE(indices.size(), count);
  // Sorted, the indices must run from 1 to count with no repeat; count numbers with those bounds
  // and no duplicate are exactly 1, 2, ..., count.
  if (count > 1) {
    std::sort(indices.begin(), indices.end());
    QCOMPARE(indices.front(), 1);
    QCOMPARE(indices.back(), count);
    QVERIFY(std::adjacent_find(indices.begin(), indices.end()) == indices.end());
  }
}

void TestFrmMainDesign::labels_data() {
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("px");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<QColor>("text");
  QTest::addColumn<QColor>("background");
  QTest::addColumn<int>("align");
  QTest::addColumn<QString>("toolTip");
  const int left = Qt::AlignLeft, centred = Qt::AlignHCenter;
  // Labels of the top block: 11 px bold light grey on no background and with no tool tip; only
  // lblHra overrides the left alignment.
  const auto top = [&](const char* n, QRect r, const char* caption, int align = Qt::AlignLeft) {
    QTest::newRow(n) << r << caption << 11 << true << kLightGrey << kTransparent << align << QString();
  };
  top("lblSouborL", {168, 8, 65, 17}, "LOG FILE:");
  top("lblSoubor", {248, 8, 450, 17}, "Soubor");
  top("lblGameTypeL", {168, 24, 65, 17}, "GAME:");
  top("lblGameInfo", {248, 24, 450, 17}, "Game");
  top("lblMapname", {168, 40, 65, 17}, "MAPNAME:");
  top("lblGameInfoMapname", {248, 40, 450, 17}, "Mapname");
  top("lblPocHracuL", {168, 56, 65, 17}, "PLAYERS #:");
  top("lblPocHracu", {248, 56, 450, 17}, "PocHracu");
  top("lblTimeL", {168, 72, 65, 17}, "TIME:");
  top("lblTime", {248, 72, 450, 17}, "Time");
  top("lblHra", {64, 631, 721, 17}, "# Hra", centred);
  // Column headers: 9 px regular light grey on maroon, each with its own alignment and tool tip.
  const auto head = [&](const char* n, QRect r, const char* caption, int align, const char* tip) {
    QTest::newRow(n) << r << caption << 9 << false << kLightGrey << kMaroon << align << tip;
  };
  head("lblJmeno", {8, 96, 140, 16}, "Name", left, "");
  head("lblKills", {730, 96, 25, 17}, "Kills", centred, "Kills (without suicides and deaths by fall)");
  head("lblDeaths", {757, 96, 25, 17}, "Dths", centred, "Deaths");
  head("lblScore", {784, 96, 25, 17}, "Score", centred, "Kills - Deaths");
  head("lblFPM", {811, 96, 35, 17}, "F/min.", centred, "Frags per minute");
}

void TestFrmMainDesign::labels() {
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(int, px);
  QFETCH(bool, bold);
  QFETCH(QColor, text);
  QFETCH(QColor, background);
  QFETCH(int, align);
  QFETCH(QString, toolTip);
  // The data tag is the object name of the label to fetch.
  auto* label = qobject_cast<QLabel*>(child(QString::fromLatin1(QTest::currentDataTag())));
  QVERIFY(label);
  QCOMPARE(InWindow(label), geometry);
  QCOMPARE(label->text(), caption);
  QCOMPARE(label->textFormat(), Qt::PlainText);
  QFont font = label->font();
  font.setLetterSpacing(QFont::PercentageSpacing, 100);  // spacing may be tightened to fit
  QCOMPARE(font.family(), ExpectedFont(px, bold).family());
  QCOMPARE(font.pixelSize(), px);
  QCOMPARE(font.bold(), bold);
  QCOMPARE(label->palette().color(QPalette::WindowText), text);
  // A label fills its background exactly when the row gives a valid colour, so the top-block
  // labels must stay transparent.
  QCOMPARE(label->autoFillBackground(), background.isValid());
  if (background.isValid()) QCOMPARE(label->palette().color(QPalette::Window), background);
  // Only the horizontal bits are compared, leaving vertical alignment free.
  QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), align);
  QCOMPARE(label->toolTip(), toolTip);
  // Labels never take keyboard focus.
  QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void TestFrmMainDesign::otherSingleControls() {
  struct ButtonRow {
    PictureButton* button;
    QRect geometry;
    int px;
    QColor face;
    const char* toolTip;
    bool hasPressedPicture;
  };
  // Buttons other than the open button take their face from the window palette's button colour.
  const QColor buttonFace = w->palette().color(QPalette::Button);
  const ButtonRow buttons[] = {
      {w->cmdOpenFile, {16, 16, 150, 67}, 13, kDarkRed, "Open server log file", true},
      {w->cmdRestart, {744, 16, 102, 67}, 11, buttonFace, "Restart program", true},
      {w->cmdHraPred, {8, 629, 57, 28}, 13, buttonFace, "Previous game", false},
      {w->cmdHraDalsi, {790, 629, 57, 28}, 13, buttonFace, "Next game", false},
  };
  for (const ButtonRow& row : buttons) {
    const QByteArray name = row.button->objectName().toLatin1();
    // QVERIFY2 carries the object name, so a failure says which button broke.
    QVERIFY2(row.button->geometry() == row.geometry, name);
    QVERIFY2(row.button->font() == ExpectedFont(row.px, true), name);
    QVERIFY2(row.button->faceColor() == row.face, name);
    QVERIFY2(row.button->toolTip() == QLatin1String(row.toolTip), name);
    QVERIFY2(row.button->accessibleName() == QLatin1String(row.toolTip), name);
    // The buttons show pictures and no text; their name for screen readers is the tool tip text.
    QVERIFY2(row.button->text().isEmpty(), name);
    QVERIFY2(!row.button->picture().isNull(), name);
    // pressedPicture is null exactly when hasPressedPicture is false, so only the open and restart
    // buttons have a picture for the pressed state.
    QVERIFY2(row.button->pressedPicture().isNull() != row.hasPressedPicture, name);
    QVERIFY2(row.button->isEnabled(), name);
  }
  QCOMPARE(w->imgLevelshot->geometry(), QRect(8, 8, 152, 82));
  // shpStin spans 5,6 to 162,92, around the level-shot view at 8,8 to 159,89.
  QCOMPARE(w->shpStin->geometry(), QRect(5, 6, 158, 87));
  QCOMPARE(w->shpStin->fillColor(), kMaroon);
  QVERIFY(!w->shpStin->outlineColor().isValid());
  // shpPozadi runs from y 94 to 622, under the header at 96 and the rows that end with row 32 at
  // 620.
  QCOMPARE(w->shpPozadi->geometry(), QRect(5, 94, 844, 529));
  QCOMPARE(w->shpPozadi->fillColor(), kDarkRed);
  QCOMPARE(w->shpPozadi->outlineColor(), kBlack);
}

void TestFrmMainDesign::arrayMembers_data() {
  QTest::addColumn<QString>("array");
  QTest::addColumn<int>("k");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<QColor>("textColour");
  QTest::addColumn<QColor>("background");
  QTest::addColumn<int>("align");
  const int left = Qt::AlignLeft, centred = Qt::AlignHCenter;
  // A 27-character name, the design-time text of the name boxes checked here.
  const QString name = "12345678901234567890Dromlin";
  // Rows start at y 112 and step 16, so row 32 lies at 112 + 16 * 31 = 608; odd rows are light
  // grey, even rows white.
  QTest::newRow("txtJmeno(1)") << "txtJmeno" << 1 << QRect(8, 112, 140, 12) << name << false << kBlack << kLightGrey
                               << left;
  QTest::newRow("txtJmeno(32)") << "txtJmeno" << 32 << QRect(8, 608, 140, 12) << name << false << kBlack << kWhite
                                << left;
  QTest::newRow("txtKills(1)") << "txtKills" << 1 << QRect(730, 112, 25, 12) << "999" << true << kNavy << kLightGrey
                               << centred;
  QTest::newRow("txtKills(2)") << "txtKills" << 2 << QRect(730, 128, 25, 12) << "K" << true << kNavy << kWhite
                               << centred;
  QTest::newRow("txtKills(32)") << "txtKills" << 32 << QRect(730, 608, 25, 12) << "K" << true << kNavy << kWhite
                                << centred;
  QTest::newRow("txtDeaths(1)") << "txtDeaths" << 1 << QRect(757, 112, 25, 12) << "D" << true << kDarkGrey << kLightGrey
                                << centred;
  QTest::newRow("txtDeaths(32)") << "txtDeaths" << 32 << QRect(757, 608, 25, 12) << "D" << true << kDarkGrey << kWhite
                                 << centred;
  QTest::newRow("txtScore(1)") << "txtScore" << 1 << QRect(784, 112, 25, 12) << "S" << true << kGreen << kLightGrey
                               << centred;
  QTest::newRow("txtScore(32)") << "txtScore" << 32 << QRect(784, 608, 25, 12) << "S" << true << kGreen << kWhite
                                << centred;
  QTest::newRow("txtFPM(1)") << "txtFPM" << 1 << QRect(811, 112, 35, 12) << "S" << true << kNavy << kLightGrey
                             << centred;
  QTest::newRow("txtFPM(32)") << "txtFPM" << 32 << QRect(811, 608, 35, 12) << "S" << true << kNavy << kWhite << centred;
  // The column heads sit at y 96, 18 px apart from x 152, so head 32 is at 152 + 18 * 31 = 710.
  QTest::newRow("lblHrac(1)") << "lblHrac" << 1 << QRect(152, 96, 17, 16) << "000" << false << kLightGrey << kMaroon
                              << centred;
  QTest::newRow("lblHrac(32)") << "lblHrac" << 32 << QRect(710, 96, 17, 16) << "000" << false << kLightGrey << kMaroon
                               << centred;
  // lblFragy(k) lies in row (k - 1) / 32 + 1 and column (k - 1) % 32 + 1: 33 opens row 2 at 152,
  // 128, 993 opens row 32 at 152, 608, and 1024 ends it at 710, 608.
  QTest::newRow("lblFragy(1)") << "lblFragy" << 1 << QRect(152, 112, 17, 12) << "" << false << kBlack << kLightGrey
                               << centred;
  QTest::newRow("lblFragy(32)") << "lblFragy" << 32 << QRect(710, 112, 17, 12) << "" << false << kBlack << kLightGrey
                                << centred;
  QTest::newRow("lblFragy(33)") << "lblFragy" << 33 << QRect(152, 128, 17, 12) << "" << false << kBlack << kWhite
                                << centred;
  QTest::newRow("lblFragy(993)") << "lblFragy" << 993 << QRect(152, 608, 17, 12) << "" << false << kBlack << kWhite
                                 << centred;
  QTest::newRow("lblFragy(1024)") << "lblFragy" << 1024 << QRect(710, 608, 17, 12) << "" << false << kBlack << kWhite
                                  << centred;
}

void TestFrmMainDesign::arrayMembers() {
  QFETCH(QString, array);
  QFETCH(int, k);
  QFETCH(QRect, geometry);
  QFETCH(QString, text);
  QFETCH(bool, bold);
  QFETCH(QColor, textColour);
  QFETCH(QColor, background);
  QFETCH(int, align);

  // Picks the array by its name; the matching call then fetches member k.
  QWidget* member = nullptr;
  if (array == "txtJmeno") member = w->txtJmeno(k);
  if (array == "txtKills") member = w->txtKills(k);
  if (array == "txtDeaths") member = w->txtDeaths(k);
  if (array == "txtScore") member = w->txtScore(k);
  if (array == "txtFPM") member = w->txtFPM(k);
  if (array == "lblHrac") member = w->lblHrac(k);
  if (array == "lblFragy") member = w->lblFragy(k);
  QVERIFY(member);
  // The object name must equal the tag, such as txtKills(2), tying the array index to the name.
  QCOMPARE(member->objectName(), QString::fromLatin1(QTest::currentDataTag()));
  QCOMPARE(InWindow(member), geometry);
  // Every array member uses 9 px; only the weight differs.
  QCOMPARE(member->font(), ExpectedFont(9, bold));
  QVERIFY(member->toolTip().isEmpty());
  // Text boxes take their colours from Text and Base, labels from WindowText and Window.
  if (auto* box = qobject_cast<QLineEdit*>(member)) {
    QCOMPARE(box->text(), text);
    QCOMPARE(box->palette().color(QPalette::Text), textColour);
    QCOMPARE(box->palette().color(QPalette::Base), background);
    QCOMPARE(int(box->alignment() & Qt::AlignHorizontal_Mask), align);
  } else {
    auto* label = qobject_cast<QLabel*>(member);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->palette().color(QPalette::WindowText), textColour);
    // Heads and cells fill their own background, unlike the top-block labels.
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window), background);
    QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), align);
  }
}

void TestFrmMainDesign::rowColoursAlternate() {
  // For each of the 32 rows, the five boxes and the 32 cells must share the row's top and colour.
  for (int r = 1; r <= 32; ++r) {
    const QColor expected = r % 2 == 1 ? kLightGrey : kWhite;
    const QByteArray row = "row " + QByteArray::number(r);
    for (const auto* array : {&w->txtJmeno, &w->txtKills, &w->txtDeaths, &w->txtScore, &w->txtFPM}) {
      const QLineEdit* box = (*array)(r);
      QVERIFY2(InWindow(box).top() == 112 + 16 * (r - 1), row);
      QVERIFY2(box->palette().color(QPalette::Base) == expected, row);
    }
    for (int c = 1; c <= 32; ++c) {
      // Cell 32 * (r - 1) + c; row 2, column 1 is cell 33.
      const QLabel* cell = w->lblFragy(32 * (r - 1) + c);
      QVERIFY2(InWindow(cell).topLeft() == QPoint(152 + 18 * (c - 1), 112 + 16 * (r - 1)), row);
      // Each cell lines up with the head of its column.
      QVERIFY2(InWindow(cell).x() == w->lblHrac(c)->x(), row);
      QVERIFY2(cell->palette().color(QPalette::Window) == expected, row);
    }
  }
}

// An index outside the members stops the program (ControlArrayTest).
void TestFrmMainDesign::arraysHoldEveryMemberInOrder() {
  QCOMPARE(w->lblFragy.size(), 1024);
  QCOMPARE(w->lblHrac.size(), 32);
  for (const auto* array : {&w->txtJmeno, &w->txtKills, &w->txtDeaths, &w->txtScore, &w->txtFPM}) {
    QCOMPARE(array->size(), 32);
  }
  // Iterating the array yields the members in index order: the k-th one visited is member k.
  int k = 0;
  for (QLabel* cell : w->lblFragy) {
    ++k;
    QCOMPARE(cell, w->lblFragy(k));
  }
  QCOMPARE(k, 1024);
}

void TestFrmMainDesign::onlyOpenButtonVisibleAtStart() {
  // Shown and exposed first, because before show every widget reports itself invisible.
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QStringList visible;
  const auto children = Controls();
  // 1,239 = 23 single controls + 5 columns of 32 boxes + 32 heads + 1,024 cells.
  QCOMPARE(children.size(), 1239);
  for (const QWidget* c : children) {
    if (c->isVisible()) visible << c->objectName();
  }
  QCOMPARE(visible, QStringList{"cmdOpenFile"});
}

void TestFrmMainDesign::drawingOrder() {
  // Siblings later in the list lie above earlier ones. A table row's band
  // holds its cells and text boxes, so it ranks with the text boxes: above
  // every label of the window, below the buttons; so does the table's band,
  // which holds the header labels below the rows.
  const auto rank = [](const QWidget* c) {
    // shpPozadi ranks lowest, then the other shapes, then labels and image views, then text boxes
    // and row bands, then anything else, such as the buttons.
    if (qobject_cast<const Shape*>(c)) return c->objectName() == "shpPozadi" ? 0 : 1;
    if (qobject_cast<const QLabel*>(c) || qobject_cast<const ImageView*>(c)) return 2;
    if (qobject_cast<const QLineEdit*>(c) || c->objectName().startsWith("tableRow")) return 3;
    return 4;
  };
  // The window's own children, the table band that holds lblJmeno and each row's band.
  QList<const QWidget*> parents{w.get(), w->lblJmeno->parentWidget()};
  for (int r = 1; r <= 32; ++r) parents << w->txtJmeno(r)->parentWidget();
  for (const QWidget* parent : parents) {
    const auto children = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // The rank must never drop from one sibling to the next.
    for (qsizetype i = 1; i < children.size(); ++i) {
      QVERIFY2(rank(children[i - 1]) <= rank(children[i]),
               qPrintable(children[i - 1]->objectName() + " above " + children[i]->objectName()));
    }
  }
  // The shapes let clicks through to whatever lies under them.
  QVERIFY(w->shpPozadi->testAttribute(Qt::WA_TransparentForMouseEvents));
  QVERIFY(w->shpStin->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestFrmMainDesign::textBoxesAreFlatEditableAndOutsideTabOrder() {
  for (const auto* array : {&w->txtJmeno, &w->txtKills, &w->txtDeaths, &w->txtScore, &w->txtFPM}) {
    for (const QLineEdit* box : *array) {
      QVERIFY2(!box->hasFrame(), qPrintable(box->objectName()));
      QVERIFY2(!box->isReadOnly(), qPrintable(box->objectName()));
      // ClickFocus keeps the boxes out of the Tab chain while a click still puts the cursor in
      // them.
      QVERIFY2(box->focusPolicy() == Qt::ClickFocus, qPrintable(box->objectName()));
    }
  }
  // A click puts the cursor into a field, and typing changes its text.
  w->show();
  // Waiting for an active window, not just an exposed one, because focus only goes to the active
  // window.
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  QLineEdit* box = w->txtJmeno(3);
  box->show();
  // Clicks at 5, 6 inside the box.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 6));
  QCOMPARE(QApplication::focusWidget(), box);
  // Moves the cursor to the end without selecting, so the typed x is appended instead of replacing
  // selected text.
  box->end(false);
  QTest::keyClicks(box, "x");
  QCOMPARE(box->text(), QString("12345678901234567890Dromlinx"));
}

void TestFrmMainDesign::tabOrderAndStartFocus() {
  // Even before it is shown, the window's focus widget is cmdOpenFile.
  QCOMPARE(w->focusWidget(), w->cmdOpenFile);
  w->show();
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  QCOMPARE(QApplication::focusWidget(), w->cmdOpenFile);

  // With a table row shown, Tab still only visits the visible buttons.
  w->txtJmeno(1)->show();
  w->txtKills(1)->show();
  const auto walk = [&](int steps) {
    QStringList seen;
    for (int i = 0; i < steps; ++i) {
      // Each Tab goes to the widget that has focus at that moment, and the name of the widget that
      // has focus afterwards is recorded.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      seen << QApplication::focusWidget()->objectName();
    }
    return seen;
  };
  // With a single visible stop, Tab comes back to the same button.
  QCOMPARE(walk(1), QStringList{"cmdOpenFile"});  // the only stop

  for (PictureButton* b : {w->cmdHraPred, w->cmdHraDalsi, w->cmdRestart}) b->show();
  // After cmdOpenFile the chain runs previous, next, restart and then round again.
  QCOMPARE(walk(4), (QStringList{"cmdHraPred", "cmdHraDalsi", "cmdRestart", "cmdOpenFile"}));

  // With the open and previous buttons hidden, Tab from restart goes to next and back, skipping
  // both.
  w->cmdOpenFile->hide();
  w->cmdHraPred->hide();
  w->cmdRestart->setFocus();
  QCOMPARE(walk(2), (QStringList{"cmdHraDalsi", "cmdRestart"}));
}

void TestFrmMainDesign::fontsResolveToCloseFace() {
  // Where Tahoma itself is missing, the substitute must be the closest face
  // installed, not the much wider default face (DejaVu Sans, which
  // fontconfig hands out for any unknown name).
  const QStringList substitutes = QFont::substitutes("Tahoma");
  QVERIFY(!substitutes.isEmpty());
  // The first substitute registered for Tahoma must be Nimbus Sans, compared without case.
  QCOMPARE(substitutes.first().toLower(), QString("nimbus sans"));
  QString expected;
  // The expected face is the first one installed in this order of preference, so the check matches
  // whatever this system can offer.
  for (const char* family : {"Tahoma", "Nimbus Sans", "Nimbus Sans L", "DejaVu Sans Condensed", "DejaVu Sans"}) {
    if (QFontDatabase::hasFamily(family)) {
      expected = family;
      break;
    }
  }
  if (expected.isEmpty()) {
    QSKIP("neither Tahoma nor any face that stands in for it is installed (Debian: fonts-urw-base35, fonts-dejavu)");
  }
  // Every size and weight the design uses.
  for (const auto& [px, bold] : {std::pair{9, false}, {9, true}, {11, true}, {13, true}}) {
    const QFontInfo info(TahomaFont(px, bold));
    QCOMPARE(info.pixelSize(), px);
    QCOMPARE(info.bold(), bold);
    // Qt names the foundry after the family where two have it: "Nimbus Sans [urw]".
    QCOMPARE(info.family().section(QStringLiteral(" ["), 0, 0), expected);
  }
}

void TestFrmMainDesign::tightCaptionsFit_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("margins");  // pixels of the width the control keeps for itself
  // A frameless line edit keeps 2 px on either side of its text.
  QTest::newRow("Kills") << "lblKills"
                         << "Kills" << 0;
  QTest::newRow("Dths") << "lblDeaths"
                        << "Dths" << 0;
  QTest::newRow("Score") << "lblScore"
                         << "Score" << 0;
  QTest::newRow("F/min.") << "lblFPM"
                          << "F/min." << 0;
  // The 4 is the 2 px a frameless line edit keeps on each side; labels keep nothing.
  QTest::newRow("999") << "txtKills(1)"
                       << "999" << 4;
  QTest::newRow("+999") << "txtScore(1)"
                        << "+999" << 4;
  QTest::newRow("99,99") << "txtFPM(1)"
                         << "99,99" << 4;
  QTest::newRow("000") << "lblHrac(1)"
                       << "000" << 0;
  QTest::newRow("999 in a cell") << "lblFragy(1)"
                                 << "999" << 0;
  QTest::newRow("LOG FILE:") << "lblSouborL"
                             << "LOG FILE:" << 0;
  // The same label must also fit the caption shown during analysis.
  QTest::newRow("ANALYZING:") << "lblSouborL"
                              << "ANALYZING:" << 0;  // the progress caption
  QTest::newRow("MAPNAME:") << "lblMapname"
                            << "MAPNAME:" << 0;
  QTest::newRow("PLAYERS #:") << "lblPocHracuL"
                              << "PLAYERS #:" << 0;
  // The longest text lblPocHracu is checked for; it must fit its 450 px.
  QTest::newRow("Too many") << "lblPocHracu"
                            << "Too many players... (40>32)" << 0;
}

void TestFrmMainDesign::tightCaptionsFit() {
  QFETCH(QString, control);
  QFETCH(QString, caption);
  QFETCH(int, margins);
  const QWidget* c = child(control);
  QVERIFY(c);
  // Measured in the control's own font, the one it really draws with.
  const int advance = QFontMetrics(c->font()).horizontalAdvance(caption);
  // txtFPM(1) is 35 wide, so with a margin of 4 the text 99,99 may take at most 31 px.
  QVERIFY2(advance <= c->width() - margins,
           qPrintable(QString("%1 px wide, room for %2").arg(advance).arg(c->width() - margins)));
}

void TestFrmMainDesign::backgroundDrawnUnscaled() {
  // The background picture, 870 by 707, is larger than the 854 by 661 window.
  const QImage picture(":/fragtally/background.jpg");
  QVERIFY(!picture.isNull());
  QCOMPARE(picture.size(), QSize(870, 707));
  // Hides the only control visible at start, so the grab shows just the background.
  w->cmdOpenFile->hide();
  const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(shown.size(), QSize(854, 661));
  // Corners and centre must match the picture's pixels at the same coordinates, which holds when
  // the picture is drawn from 0,0 at its own size; scaled to the window, these pixels would shift.
  for (const QPoint p : {QPoint(0, 0), QPoint(853, 0), QPoint(427, 330), QPoint(0, 660), QPoint(853, 660)}) {
    QCOMPARE(shown.pixelColor(p), picture.pixelColor(p));
  }
}

QTEST_MAIN(TestFrmMainDesign)
#include "TestFrmMainDesign.moc"
