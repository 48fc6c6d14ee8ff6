// The building blocks of the window: picture buttons, the image view,
// shapes, the log text decoding and the hidden owner window.

#include <QPainter>
#include <QStringDecoder>
#include <QtTest>

#include "Fonts.h"
#include "ImageView.h"
#include "NameEncoding.h"
#include "PictureButton.h"
#include "Shape.h"
#include "frmFileDialog.h"
#include "frmMain.h"

namespace {

// Filled gives a pixmap of one solid colour.
QPixmap Filled(QSize size, QColor colour) {
  QPixmap p(size);
  p.fill(colour);
  return p;
}

// What a face should look like: the face colour, the picture centred on it.
QImage ExpectedFace(QSize face, QColor faceColour, const QPixmap& picture) {
  QImage image(face, QImage::Format_RGB32);
  image.fill(faceColour);
  QPainter painter(&image);
  // Integer division centres the picture. A 40x30 picture on a 60x20 face lands at (10, -5), so
  // five rows are cut off at the top and five at the bottom.
  painter.drawPixmap((face.width() - picture.width()) / 2, (face.height() - picture.height()) / 2, picture);
  return image;
}

// Grab converts to RGB32 so the result compares with ExpectedFace images and opaque QColors.
QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

class TestViewParts : public QObject {
  Q_OBJECT

 private slots:
  void pictureButtonCentresAndClips();
  void pictureButtonShowsPressedPictureWhileHeld();
  void designButtonsShowPressedPicture();
  void pictureButtonNamedByToolTip();
  void imageViewStretches();
  void shapeFillsAndOutlines();
  void logBytesDecodeAsCentralEuropean_data();
  void logBytesDecodeAsCentralEuropean();
  void logBytesMatchSystemCodec();
  void fileDialogOwnerWindow();
};

void TestViewParts::pictureButtonCentresAndClips() {
  // A picture larger than the face in one direction and smaller in the
  // other: clipped top and bottom, face colour left and right.
  QPixmap picture(40, 30);
  picture.fill(Qt::blue);
  {
    QPainter p(&picture);
    p.fillRect(0, 0, 40, 5, Qt::yellow);   // lost above the face
    p.fillRect(0, 25, 40, 5, Qt::yellow);  // lost below
  }
  PictureButton button;
  button.resize(60, 20);
  button.setFaceColor(QColor(64, 0, 0));
  button.setPicture(picture);
  const QImage shown = Grab(&button);
  QCOMPARE(shown, ExpectedFace({60, 20}, QColor(64, 0, 0), picture));
  // Column 5 lies left of the picture, which starts at x=10, so the face colour shows there.
  QCOMPARE(shown.pixelColor(5, 10), QColor(64, 0, 0));
  // The yellow bands fall at face rows -5 to -1 and 20 to 24, outside the face, so the first and
  // last rows are blue.
  QCOMPARE(shown.pixelColor(30, 0), QColor(Qt::blue));
  QCOMPARE(shown.pixelColor(30, 19), QColor(Qt::blue));
}

void TestViewParts::pictureButtonShowsPressedPictureWhileHeld() {
  PictureButton button;
  button.resize(30, 20);
  button.setPicture(Filled({30, 20}, Qt::red));
  button.setPressedPicture(Filled({30, 20}, Qt::green));
  button.show();
  // The button must be exposed before mouse events reach it and the pressed state can be grabbed.
  QVERIFY(QTest::qWaitForWindowExposed(&button));
  int clicks = 0;
  connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

  QCOMPARE(Grab(&button).pixelColor(15, 10), QColor(Qt::red));
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(15, 10));
  QVERIFY(button.isDown());
  QCOMPARE(Grab(&button).pixelColor(15, 10), QColor(Qt::green));
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(15, 10));
  QCOMPARE(Grab(&button).pixelColor(15, 10), QColor(Qt::red));
  // One press and release inside the button gives exactly one click.
  QCOMPARE(clicks, 1);

  // Without a pressed picture the face keeps its picture.
  button.setPressedPicture(QPixmap());
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(15, 10));
  QCOMPARE(Grab(&button).pixelColor(15, 10), QColor(Qt::red));
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(15, 10));
}

void TestViewParts::designButtonsShowPressedPicture() {
  frmMain w;
  for (PictureButton* b : {w.cmdOpenFile, w.cmdRestart, w.cmdHraPred, w.cmdHraDalsi}) b->show();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));

  struct Row {
    PictureButton* button;
    const char* up;
    const char* down;
  };
  // Previous and next use the same picture for both states, so for them the pressed check only
  // confirms the face stays put.
  const Row rows[] = {
      {w.cmdOpenFile, ":/fragtally/open.jpg", ":/fragtally/open_pressed.jpg"},
      {w.cmdRestart, ":/fragtally/reset.jpg", ":/fragtally/reset_pressed.jpg"},
      {w.cmdHraPred, ":/fragtally/previous.jpg", ":/fragtally/previous.jpg"},
      {w.cmdHraDalsi, ":/fragtally/next.jpg", ":/fragtally/next.jpg"},
  };
  for (const Row& row : rows) {
    const QByteArray name = row.button->objectName().toLatin1();
    const QPixmap up(row.up), down(row.down);
    QVERIFY2(!up.isNull() && !down.isNull(), name);
    const QPoint middle = row.button->rect().center();
    // A press gives the button the focus; its frame is left out.
    const QRect inside = row.button->rect().adjusted(5, 5, -5, -5);
    const auto face = [&](const QPixmap& p) {
      return ExpectedFace(row.button->size(), row.button->faceColor(), p).copy(inside);
    };
    QVERIFY2(Grab(row.button).copy(inside) == face(up), name);
    QTest::mousePress(row.button, Qt::LeftButton, {}, middle);
    QVERIFY2(row.button->isDown(), name);
    QVERIFY2(Grab(row.button).copy(inside) == face(down), name);
    // Moving off the button while held lets the face go up again.
    QTest::mouseMove(row.button, QPoint(-20, -20));
    // Releasing outside the button must not leave it down.
    QTest::mouseRelease(row.button, Qt::LeftButton, {}, QPoint(-20, -20));
    QVERIFY2(!row.button->isDown(), name);
  }
  // The pressed art must differ, or the check above proves nothing.
  QVERIFY(QImage(":/fragtally/open.jpg") != QImage(":/fragtally/open_pressed.jpg"));
  QVERIFY(QImage(":/fragtally/reset.jpg") != QImage(":/fragtally/reset_pressed.jpg"));
}

void TestViewParts::pictureButtonNamedByToolTip() {
  PictureButton button;
  button.setToolTip("Next game");
  // The accessible name follows the tool tip after each change.
  QCOMPARE(button.accessibleName(), QString("Next game"));
  button.setToolTip("Restart program");
  QCOMPARE(button.accessibleName(), QString("Restart program"));
  // StrongFocus lets the button take focus both by Tab and by a click.
  QCOMPARE(button.focusPolicy(), Qt::StrongFocus);
}

void TestViewParts::imageViewStretches() {
  // A square picture, left half red, right half blue, squeezed into a wide
  // view: the split must stay in the middle and the picture fill the view.
  QPixmap square(40, 40);
  square.fill(Qt::red);
  {
    QPainter p(&square);
    p.fillRect(20, 0, 20, 40, Qt::blue);
  }
  ImageView view;
  // A 40x40 picture in a 152x82 view scales by 3.8 across and 2.05 down, so the split falls at
  // x=76. Points 70 and 82 sit a few pixels either side of it, and the corners show the picture
  // reaches every edge.
  view.resize(152, 82);
  view.setPicture(square);
  // picture() returns the picture at its own size, not the scaled one.
  QCOMPARE(view.picture().size(), QSize(40, 40));
  const QImage shown = Grab(&view);
  for (const QPoint p : {QPoint(0, 0), QPoint(70, 41), QPoint(0, 81)}) QCOMPARE(shown.pixelColor(p), QColor(Qt::red));
  for (const QPoint p : {QPoint(151, 0), QPoint(82, 41), QPoint(151, 81)})
    QCOMPARE(shown.pixelColor(p), QColor(Qt::blue));
}

void TestViewParts::shapeFillsAndOutlines() {
  Shape shape;
  shape.resize(10, 8);
  shape.setFillColor(QColor(64, 0, 0));
  QImage shown = Grab(&shape);
  // With no outline set, the fill reaches the corner pixel.
  QCOMPARE(shown.pixelColor(0, 0), QColor(64, 0, 0));
  shape.setOutlineColor(Qt::black);
  shown = Grab(&shape);
  // The outline takes the outer ring of pixels: the four corners of the 10x8 shape and the middle
  // of its bottom edge. Pixel (1,1) just inside keeps the fill.
  for (const QPoint p : {QPoint(0, 0), QPoint(9, 0), QPoint(0, 7), QPoint(9, 7), QPoint(5, 7)})
    QCOMPARE(shown.pixelColor(p), QColor(Qt::black));
  QCOMPARE(shown.pixelColor(1, 1), QColor(64, 0, 0));
  // Mouse events pass through the shape to whatever lies beneath it.
  QVERIFY(shape.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// FromLogBytes is called here without an encoding, so these rows test its default, Windows-1250.
void TestViewParts::logBytesDecodeAsCentralEuropean_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << QByteArray() << QString();
  QTest::newRow("ascii and colour codes") << QByteArray("^1Red^7Fox") << QString("^1Red^7Fox");
  QTest::newRow("czech") << QByteArray("\x8a\xe8\x9e\xf8\xec\xe1") << QString::fromUtf8("Ščžřěá");
  QTest::newRow("polish") << QByteArray("\xa3\xf3\xbf\xb9") << QString::fromUtf8("Łóżą");
  QTest::newRow("euro and quotes") << QByteArray("\x80\x84\x93") << QString::fromUtf8("€„“");
  QTest::newRow("undefined bytes") << QByteArray("a\x81\x83\x88\x90\x98z")
                                   << QString::fromUtf8("a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz");
  QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
  // The last byte of the range is checked so an error at the end of the table would show.
  QTest::newRow("last byte") << QByteArray("\xff") << QString(QChar(0x02D9));
}

void TestViewParts::logBytesDecodeAsCentralEuropean() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QCOMPARE(FromLogBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))), text);
}

void TestViewParts::logBytesMatchSystemCodec() {
  QStringDecoder system("windows-1250");
  if (!system.isValid()) QSKIP("no Windows-1250 codec to compare with");
  for (int b = 0; b < 256; ++b) {
    // These five bytes are the ones the "undefined bytes" row expects to become U+FFFD, so no
    // system codec can be matched there.
    if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) continue;
    const char c = static_cast<char>(b);
    const QString expected = system(QByteArrayView(&c, 1));
    QVERIFY2(FromLogBytes(std::string_view(&c, 1)) == expected, qPrintable(QString::number(b, 16)));
  }
}

void TestViewParts::fileDialogOwnerWindow() {
  // A raw pointer is used so the test can delete the window itself and watch the QPointer clear.
  auto* owner = new frmFileDialog;
  QCOMPARE(owner->windowTitle(), QString("Form1"));
  QCOMPARE(owner->size(), QSize(312, 213));
  QVERIFY(!owner->windowIcon().isNull());
  QVERIFY(owner->isWindow());
  QVERIFY(owner->findChildren<QWidget*>().isEmpty());
  // winId makes the window native, yet the window stays hidden, as the next checks confirm.
  QVERIFY(owner->winId() != 0);
  QVERIFY(owner->windowHandle());
  QVERIFY(!owner->isVisible());
  QPointer<frmFileDialog> guard(owner);
  delete owner;
  // The guard goes null once the window is deleted.
  QVERIFY(guard.isNull());
}

QTEST_MAIN(TestViewParts)
#include "TestViewParts.moc"
