// Renders the window with every control shown and filled, saves the picture
// as <build>/artefacts/layout.png for a look by eye, and checks the pixels
// where the stacking of controls decides what is seen.

#include <QDir>
#include <QtTest>

#include "frmMain.h"

class TestFrmMainRender : public QObject {
  Q_OBJECT

 private slots:
  void everyControlShown();
};

// Each label gets long or extreme text so that any overlap between controls shows up in the saved
// picture and in the pixel probes below.
void TestFrmMainRender::everyControlShown() {
  frmMain w;
  w.lblPocHracu->setText("Too many players... (40>32)");
  w.lblTime->setText("00:12:34 (1:05~13:39)");
  w.lblHra->setText("Games in log: 3/7");
  w.lblJmeno->setText(" ID Name");
  // lblHrac, txtJmeno and lblFragy are indexed from 1 to 32. lblFragy uses one flat index,
  // 32*(r-1)+c, so row 2 column 3 is 35 and row 32 column 32 is 1024.
  for (int i = 1; i <= 32; ++i) w.lblHrac(i)->setText(QString::number(i));
  for (int r = 1; r <= 32; ++r) {
    w.txtJmeno(r)->setText(QString(" %1 Player with a long name %1").arg(r, 2, 10, QChar('0')));
    for (int c = 1; c <= 32; ++c) {
      // Only cells where (7r+3c) mod 5 is 0 get a count, so empty cells stay in the matrix. For
      // example, r=1, c=1 gives 10, so lblFragy(1) shows "1". r=1, c=2 gives 13, so lblFragy(2)
      // stays empty, and the checks at the end rely on that. Cell 1024 gets 1024 mod 120 = 64.
      if ((r * 7 + c * 3) % 5 == 0) w.lblFragy(32 * (r - 1) + c)->setText(QString::number((r * c) % 120));
    }
  }
  w.txtScore(2)->setText("-3");
  w.txtFPM(1)->setText("12,34");
  // All children are shown, including any the form leaves hidden, so the picture holds every
  // control.
  for (QWidget* c : w.findChildren<QWidget*>()) c->show();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  // Focus is taken off the button so no focus frame changes the pixels that are grabbed.
  w.cmdOpenFile->clearFocus();

  // Converting to RGB32 makes pixelColor return opaque colours that compare exactly with the probe
  // colours.
  const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // mkpath also succeeds when the folder already exists, so repeated runs overwrite layout.png.
  QVERIFY(QDir().mkpath(FRAGTALLY_ARTEFACTS));
  const QString path = QString(FRAGTALLY_ARTEFACTS) + "/layout.png";
  QVERIFY(shown.save(path));
  qInfo("layout saved to %s", qPrintable(path));

  const QColor maroon(128, 0, 0), darkRed(64, 0, 0), lightGrey(224, 224, 224), white(255, 255, 255);
  struct Probe {
    QPoint at;
    QColor colour;
    const char* why;
  };
  // The coordinates are window pixels tied to the form's layout, so moving or resizing a control
  // means updating these points.
  const Probe probes[] = {
      {{5, 94}, Qt::black, "outline of shpPozadi"},
      {{848, 622}, Qt::black, "outline of shpPozadi, bottom right"},
      {{169, 118}, darkRed, "shpPozadi shows in the gap between matrix columns"},
      {{160, 125}, darkRed, "shpPozadi shows in the gap between matrix rows"},
      {{168, 99}, maroon, "lblHrac(1) lies above shpPozadi"},
      {{710 + 16, 608 + 11}, white, "lblFragy(1024), bottom right corner, row 32 white"},
      {{153, 113}, lightGrey, "lblFragy(1) light grey"},
      {{727, 612}, darkRed, "no control between the matrix and the kills column"},
      {{754, 112}, lightGrey, "txtKills(1) lies above the taller lblKills"},
      {{757 + 24, 608 + 11}, white, "txtDeaths(32), bottom right corner"},
      {{757, 620}, darkRed, "nothing below row 32"},
      {{6, 7}, maroon, "shpStin frames imgLevelshot"},
  };
  for (const Probe& p : probes) {
    // On failure the message gives the colour actually found, as #rrggbb, next to the reason and
    // the point.
    QVERIFY2(shown.pixelColor(p.at) == p.colour,
             qPrintable(
                 QString("%1: %2 at (%3, %4)").arg(p.why, shown.pixelColor(p.at).name()).arg(p.at.x()).arg(p.at.y())));
  }

  // Empty matrix cells skip painting: a cell still draws the count it is
  // given, and nothing but its background once the count is gone.
  const auto ink = [](QWidget* cell) {
    // The cell is grabbed on its own. A pixel with lightness under 128 counts as ink, so a blank
    // cell on its background counts 0.
    const QImage image = cell->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) dark += QColor(image.pixel(x, y)).lightness() < 128 ? 1 : 0;
    }
    return dark;
  };
  QCOMPARE(w.lblFragy(1)->text(), QString("1"));
  QVERIFY(ink(w.lblFragy(1)) > 0);
  QLabel* cell = w.lblFragy(2);
  QCOMPARE(cell->text(), QString());
  QCOMPARE(ink(cell), 0);
  cell->setText("15");
  // "15" has two digits against the single "1", so it must leave more dark pixels.
  QVERIFY(ink(cell) > ink(w.lblFragy(1)));
  cell->clear();
  QCOMPARE(ink(cell), 0);
}

QTEST_MAIN(TestFrmMainRender)
#include "TestFrmMainRender.moc"
