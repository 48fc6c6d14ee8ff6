// Names in the log are bytes in the server's code page: each encoding the
// window offers decodes them, and the window's face can draw the scripts.

#include <QFontDatabase>
#include <QRawFont>
#include <QStringDecoder>
#include <QtTest>

#include "Fonts.h"
#include "NameEncoding.h"

Q_DECLARE_METATYPE(NameEncoding)

class TestNameEncoding : public QObject {
  Q_OBJECT

 private slots:
  void decodes_data();
  void decodes();
  void codePagesMatchSystemCodecs();
  void namesOfEncodings_data();
  void namesOfEncodings();
  void menuOffersEveryEncoding();
  void windowFaceDrawsCyrillicAndGreek();
};

void TestNameEncoding::decodes_data() {
  QTest::addColumn<NameEncoding>("encoding");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  using E = NameEncoding;
  QTest::newRow("1250 czech") << E::Windows1250 << QByteArray("Dvo\xF8\xE1k") << QString::fromUtf8("Dvořák");
  QTest::newRow("1250 is the default") << E::Windows1250 << QByteArray("\x8a\x9e") << QString::fromUtf8("Šž");
  QTest::newRow("1251 cyrillic") << E::Windows1251 << QByteArray("\xD7\xE5\xEB\xF1\xE8") << QString::fromUtf8("Челси");
  QTest::newRow("1251 undefined") << E::Windows1251 << QByteArray("a\x98z") << QString::fromUtf8("a\uFFFDz");
  QTest::newRow("1252 western") << E::Windows1252 << QByteArray("Jos\xE9 \x80") << QString::fromUtf8("José €");
  QTest::newRow("1253 greek") << E::Windows1253 << QByteArray("\xC1\xE8\xDE\xED\xE1") << QString::fromUtf8("Αθήνα");
  QTest::newRow("1253 undefined") << E::Windows1253 << QByteArray("\xAA\xD2\xFF")
                                  << QString::fromUtf8("\uFFFD\uFFFD\uFFFD");
  QTest::newRow("1254 turkish") << E::Windows1254 << QByteArray("\xF0\xFE\xDD") << QString::fromUtf8("ğşİ");
  QTest::newRow("1257 baltic") << E::Windows1257 << QByteArray("\xE0\xE8\xEB\xF0") << QString::fromUtf8("ąčėš");
  QTest::newRow("utf-8 name under 1250") << E::Windows1250 << QByteArray("Dvo\xC5\x99\xC3\xA1k")
                                         << QString::fromUtf8("Dvořák");
  QTest::newRow("utf-8 name under 1251") << E::Windows1251 << QByteArray("\xD0\xA7\xD0\xB5") << QString::fromUtf8("Че");
  QTest::newRow("colour codes in any") << E::Windows1251 << QByteArray("^1Red^7Fox") << QString("^1Red^7Fox");
  QTest::newRow("nul kept") << E::Windows1257 << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
  QTest::newRow("utf-8") << E::Utf8 << QByteArray("\xD0\xA7\xD0\xB5\xD0\xBB\xD1\x81\xD0\xB8")
                         << QString::fromUtf8("Челси");
  QTest::newRow("utf-8 four bytes") << E::Utf8 << QByteArray("\xF0\x9F\x98\x80!") << QString::fromUtf8("😀!");
  QTest::newRow("utf-8 invalid byte") << E::Utf8
                                      << QByteArray(
                                             "a\xFF"
                                             "b")
                                      << QString::fromUtf8("a\uFFFDb");
  QTest::newRow("utf-8 of a code page") << E::Utf8 << QByteArray("\xD7\xE5\xEB")
                                        << QString::fromUtf8("\uFFFD\uFFFD\uFFFD");
  QTest::newRow("utf-8 cut short") << E::Utf8 << QByteArray("ok\xE2\x82") << QString::fromUtf8("ok\uFFFD\uFFFD");
  QTest::newRow("utf-8 overlong") << E::Utf8 << QByteArray("\xC0\xAF") << QString::fromUtf8("\uFFFD\uFFFD");
  QTest::newRow("utf-8 surrogate") << E::Utf8 << QByteArray("\xED\xA0\x80") << QString::fromUtf8("\uFFFD\uFFFD\uFFFD");
}

void TestNameEncoding::decodes() {
  QFETCH(NameEncoding, encoding);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QCOMPARE(FromLogBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), encoding), text);
}

void TestNameEncoding::codePagesMatchSystemCodecs() {
  // Where ICU knows the code page, every defined byte decodes the same.
  int compared = 0;
  for (const NameEncodingInfo& info : NameEncodings()) {
    if (info.encoding == NameEncoding::Utf8) continue;
    QStringDecoder system(info.name);
    if (!system.isValid()) continue;
    ++compared;
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      const QString ours = FromLogBytes(std::string_view(&c, 1), info.encoding);
      QCOMPARE(ours.size(), 1);
      if (ours == QString(QChar(0xFFFD))) continue;  // undefined here; ICU may map it to a control
      const QString expected = system(QByteArrayView(&c, 1));
      QVERIFY2(ours == expected, qPrintable(QStringLiteral("%1 byte %2").arg(info.name).arg(b, 2, 16)));
    }
  }
  if (compared == 0) QSKIP("no system codecs for these code pages to compare with");
}

void TestNameEncoding::namesOfEncodings_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("encoding");  // -1: unknown
  QTest::newRow("report's spelling") << "WINDOWS-1251" << int(NameEncoding::Windows1251);
  QTest::newRow("lower case") << "windows-1253" << int(NameEncoding::Windows1253);
  QTest::newRow("cp") << "CP1257" << int(NameEncoding::Windows1257);
  QTest::newRow("cp lower") << "cp1254" << int(NameEncoding::Windows1254);
  QTest::newRow("no hyphen") << "windows1250" << int(NameEncoding::Windows1250);
  QTest::newRow("utf-8") << "UTF-8" << int(NameEncoding::Utf8);
  QTest::newRow("utf8") << "utf8" << int(NameEncoding::Utf8);
  QTest::newRow("a code page not offered") << "WINDOWS-1255" << -1;
  QTest::newRow("koi8") << "KOI8-R" << -1;
  QTest::newRow("empty") << "" << -1;
  QTest::newRow("cp alone") << "CP" << -1;
}

void TestNameEncoding::namesOfEncodings() {
  QFETCH(QString, name);
  QFETCH(int, encoding);
  const std::optional<NameEncoding> found = NameEncodingFromName(name);
  QCOMPARE(found ? int(*found) : -1, encoding);
  if (found) QCOMPARE(NameEncodingFromName(QString::fromLatin1(Info(*found).name)), found);
}

void TestNameEncoding::menuOffersEveryEncoding() {
  QStringList texts;
  for (const NameEncodingInfo& info : NameEncodings()) texts.append(QString::fromUtf8(info.menuText));
  QCOMPARE(texts, QStringList({"Central European (Windows-1250)", "Cyrillic (Windows-1251)", "Western (Windows-1252)",
                               "Greek (Windows-1253)", "Turkish (Windows-1254)", "Baltic (Windows-1257)", "UTF-8"}));
}

void TestNameEncoding::windowFaceDrawsCyrillicAndGreek() {
  // The face standing in for Tahoma must hold the letters itself: a
  // fallback face for some names would set them apart from the rest.
  InstallFontSubstitutions();
  const QFont face = TahomaFont(9, false);
  const QRawFont latin = QRawFont::fromFont(face, QFontDatabase::Latin);
  if (!latin.isValid()) QSKIP("no font installed");
  // "Nimbus Sans [urw]" and "nimbus sans" are one family.
  const auto family = [](const QRawFont& font) {
    return font.familyName().section(QLatin1String(" ["), 0, 0).toLower();
  };
  for (const auto& [system, sample] : {std::pair{QFontDatabase::Cyrillic, QStringLiteral("ЧелсиЖЯЁ")},
                                       std::pair{QFontDatabase::Greek, QStringLiteral("ΑθήναΩψ")}}) {
    const QRawFont raw = QRawFont::fromFont(face, system);
    QVERIFY(raw.isValid());
    QCOMPARE(family(raw), family(latin));
    for (const QChar c : sample) QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
  }
}

QTEST_MAIN(TestNameEncoding)
#include "TestNameEncoding.moc"
