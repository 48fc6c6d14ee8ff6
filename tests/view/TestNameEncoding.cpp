// Names in the log are bytes in the server's code page: each encoding the
// window offers decodes them, the window takes the names the report takes,
// and the window's face can draw the scripts.

#include <QFontDatabase>
#include <QRawFont>
#include <QStringDecoder>
#include <QtTest>

#include "Fonts.h"
#include "NameEncoding.h"
#include "TextDecoder.h"

// This registration lets NameEncoding serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(NameEncoding)

namespace {

// Named resolves code pages that have no enumerator. An unknown name stops the whole run with
// qFatal, since a data row can't carry a failed check.
NameEncoding Named(const char* name) {
  const std::optional<NameEncoding> encoding = NameEncodingFromName(QString::fromLatin1(name));
  if (!encoding) qFatal("no encoding %s", name);
  return *encoding;
}

}  // namespace

class TestNameEncoding : public QObject {
  Q_OBJECT

 private slots:
  void decodes_data();
  void decodes();
  void codePagesMatchSystemCodecs();
  void namesOfEncodings_data();
  void namesOfEncodings();
  void menuOffersEveryEncoding();
  void otherCodePages();
  void windowFaceDrawsCyrillicAndGreek();
};

// Each row pairs an encoding, the raw bytes as they stand in the log, and the text the window must
// show.
void TestNameEncoding::decodes_data() {
  QTest::addColumn<NameEncoding>("encoding");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  using E = NameEncoding;
  QTest::newRow("1250 czech") << E::Windows1250 << QByteArray("Dvo\xF8\xE1k") << QString::fromUtf8("Dvořák");
  QTest::newRow("1250 is the default") << E::Windows1250 << QByteArray("\x8a\x9e") << QString::fromUtf8("Šž");
  QTest::newRow("1251 cyrillic") << E::Windows1251 << QByteArray("\xD7\xE5\xEB\xF1\xE8") << QString::fromUtf8("Челси");
  // A byte the code page leaves undefined becomes U+FFFD, and the bytes around it decode as usual.
  QTest::newRow("1251 undefined") << E::Windows1251 << QByteArray("a\x98z") << QString::fromUtf8("a\uFFFDz");
  QTest::newRow("1252 western") << E::Windows1252 << QByteArray("Jos\xE9 \x80") << QString::fromUtf8("José €");
  QTest::newRow("1253 greek") << E::Windows1253 << QByteArray("\xC1\xE8\xDE\xED\xE1") << QString::fromUtf8("Αθήνα");
  QTest::newRow("1253 undefined") << E::Windows1253 << QByteArray("\xAA\xD2\xFF")
                                  << QString::fromUtf8("\uFFFD\uFFFD\uFFFD");
  QTest::newRow("1254 turkish") << E::Windows1254 << QByteArray("\xF0\xFE\xDD") << QString::fromUtf8("ğşİ");
  QTest::newRow("1257 baltic") << E::Windows1257 << QByteArray("\xE0\xE8\xEB\xF0") << QString::fromUtf8("ąčėš");
  // These bytes form valid UTF-8. As the expected text shows, a name already in UTF-8 comes out as
  // UTF-8 even while a code page is chosen.
  QTest::newRow("utf-8 name under 1250") << E::Windows1250 << QByteArray("Dvo\xC5\x99\xC3\xA1k")
                                         << QString::fromUtf8("Dvořák");
  QTest::newRow("utf-8 name under 1251") << E::Windows1251 << QByteArray("\xD0\xA7\xD0\xB5") << QString::fromUtf8("Че");
  QTest::newRow("colour codes in any") << E::Windows1251 << QByteArray("^1Red^7Fox") << QString("^1Red^7Fox");
  // The size 3 is given so the NUL byte is part of the array, and it must survive as a character.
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
  // In these rows each byte of a truncated, overlong or surrogate sequence turns into its own
  // U+FFFD. That gives two for the two-byte cases and three for the surrogate.
  QTest::newRow("utf-8 cut short") << E::Utf8 << QByteArray("ok\xE2\x82") << QString::fromUtf8("ok\uFFFD\uFFFD");
  QTest::newRow("utf-8 overlong") << E::Utf8 << QByteArray("\xC0\xAF") << QString::fromUtf8("\uFFFD\uFFFD");
  QTest::newRow("utf-8 surrogate") << E::Utf8 << QByteArray("\xED\xA0\x80") << QString::fromUtf8("\uFFFD\uFFFD\uFFFD");
  // Code pages the menu does not list.
  QTest::newRow("koi8-r") << Named("KOI8-R") << QByteArray("\xF7\xC9\xCB\xD4\xCF\xD2") << QString::fromUtf8("Виктор");
  QTest::newRow("koi8-r small and capital yu") << Named("koi8-r") << QByteArray("\xC0\xE0") << QString::fromUtf8("юЮ");
  QTest::newRow("koi8-u") << Named("KOI8-U") << QByteArray("\xA4\xB4") << QString::fromUtf8("єЄ");
  QTest::newRow("iso-8859-2") << Named("ISO-8859-2") << QByteArray("\xB1\xE8") << QString::fromUtf8("ąč");
  QTest::newRow("1255 hebrew") << Named("cp1255") << QByteArray("\xF9\xEC\xE5\xED") << QString::fromUtf8("שלום");
  QTest::newRow("dos 437") << Named("CP437") << QByteArray("\x82\xE1") << QString::fromUtf8("éß");
  QTest::newRow("dos 866") << Named("CP866") << QByteArray("\x8F\xE0") << QString::fromUtf8("Пр");
  QTest::newRow("mac roman") << Named("MACINTOSH") << QByteArray("\x8E\xA5") << QString::fromUtf8("é•");
  QTest::newRow("utf-8 name under koi8-r")
      << Named("KOI8-R") << QByteArray("\xD0\xA7\xD0\xB5") << QString::fromUtf8("Че");
}

void TestNameEncoding::decodes() {
  QFETCH(NameEncoding, encoding);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  // The string_view takes the explicit size, so embedded NUL bytes are decoded too.
  QCOMPARE(FromLogBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), encoding), text);
}

void TestNameEncoding::codePagesMatchSystemCodecs() {
  // Where ICU knows the code page, every defined byte decodes the same.
  int compared = 0;
  // The DOS and Mac tables are left out: ICU's differ from glibc's in
  // places (0xE6 of CP437: micro sign or Greek mu).
  QStringList names;
  for (const NameEncoding& encoding : NameEncodings()) {
    // UTF-8 is left out because single bytes can only be compared one by one for code pages.
    if (encoding != NameEncoding::Utf8) names.append(encoding.name());
  }
  for (const QString& page : OtherCodePages()) {
    // Of the pages outside the menu, only the ISO-8859, KOI8 and WINDOWS families are compared.
    if (page.startsWith("ISO-8859") || page.startsWith("KOI8") || page.startsWith("WINDOWS")) names.append(page);
  }
  for (const QString& name : names) {
    // The dereference assumes every one of these names resolves. otherCodePages checks that for
    // the pages outside the menu.
    const NameEncoding encoding = *NameEncodingFromName(name);
    QStringDecoder system(name.toLatin1().constData());
    // Pages the Qt build has no codec for are skipped. compared counts only those actually
    // checked.
    if (!system.isValid()) continue;
    ++compared;
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      const QString ours = FromLogBytes(std::string_view(&c, 1), encoding);
      // Every single byte must decode to exactly one character, even when it is undefined.
      QCOMPARE(ours.size(), 1);
      if (ours == QString(QChar(0xFFFD))) continue;  // undefined here; ICU may map it to a control
      const QString expected = system(QByteArrayView(&c, 1));
      // The byte is shown as two hex digits in the message, so 138 prints as "8a".
      QVERIFY2(ours == expected, qPrintable(QStringLiteral("%1 byte %2").arg(name).arg(b, 2, 16)));
    }
  }
  // The skip comes after the loop, so a system with none of these codecs reports a skip instead of
  // a silent pass.
  if (compared == 0) QSKIP("no system codecs for these code pages to compare with");
}

void TestNameEncoding::namesOfEncodings_data() {
  QTest::addColumn<QString>("name");
  // A name outside the encoding table is accepted as given, upper-cased, as the "latin2" row below
  // shows.
  QTest::addColumn<QString>("encoding");  // its one spelling; empty: refused
  QTest::newRow("report's spelling") << "WINDOWS-1251"
                                     << "WINDOWS-1251";
  QTest::newRow("lower case") << "windows-1253"
                              << "WINDOWS-1253";
  QTest::newRow("cp") << "CP1257"
                      << "WINDOWS-1257";
  QTest::newRow("cp lower") << "cp1254"
                            << "WINDOWS-1254";
  QTest::newRow("no hyphen") << "windows1250"
                             << "WINDOWS-1250";
  QTest::newRow("utf-8") << "UTF-8"
                         << "UTF-8";
  QTest::newRow("utf8") << "utf8"
                        << "UTF-8";
  QTest::newRow("a windows page the menu lacks") << "WINDOWS-1255"
                                                 << "WINDOWS-1255";
  QTest::newRow("its cp alias") << "cp1256"
                                << "WINDOWS-1256";
  QTest::newRow("koi8-r") << "KOI8-R"
                          << "KOI8-R";
  QTest::newRow("koi8-r lower, no hyphen") << "koi8r"
                                           << "KOI8-R";
  QTest::newRow("iso-8859-2") << "ISO-8859-2"
                              << "ISO-8859-2";
  QTest::newRow("iso with underscore") << "iso_8859-2"
                                       << "ISO-8859-2";
  QTest::newRow("dos page") << "cp437"
                            << "CP437";
  QTest::newRow("blanks around") << " KOI8-U\t"
                                 << "KOI8-U";
  QTest::newRow("a name only iconv knows") << "latin2"
                                           << "LATIN2";
  QTest::newRow("unknown") << "nope"
                           << "";
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("cp alone") << "CP"
                            << "";
  // This string has eight characters with a NUL at index 6, and it must be refused rather than cut
  // short to KOI8-R.
  QTest::newRow("a nul inside") << QString::fromLatin1("KOI8-R\0x", 8) << "";
  // Multi-byte encodings other than UTF-8 are refused.
  QTest::newRow("utf-16") << "UTF-16"
                          << "";
  QTest::newRow("utf-32") << "utf-32"
                          << "";
  QTest::newRow("shift_jis") << "SHIFT_JIS"
                             << "";
  QTest::newRow("gb18030") << "GB18030"
                           << "";
}

void TestNameEncoding::namesOfEncodings() {
  QFETCH(QString, name);
  QFETCH(QString, encoding);
  QString error;
  const std::optional<NameEncoding> found = NameEncodingFromName(name, &error);
  // An accepted name must come back in its one spelling. A refused one must give an empty result.
  QCOMPARE(found ? found->name() : QString(), encoding);
  if (found) {
    // The spelling must parse back to an equal encoding.
    QCOMPARE(NameEncodingFromName(found->name()), found);
    return;
  }
  // A refusal must always come with an error message.
  QVERIFY(!error.isEmpty());
  // Where the report refuses the name too, the window says what it says.
  std::string reportError;
  // Only non-empty names without a NUL are passed to the report's Decoder::Create. Where Create
  // refuses them too, the two messages must match word for word.
  if (!name.isEmpty() && !name.contains(QChar(0)) && !fragtally::Decoder::Create(name.toStdString(), reportError)) {
    QCOMPARE(error, QString::fromStdString(reportError));
  }
}

void TestNameEncoding::menuOffersEveryEncoding() {
  QStringList texts;
  for (const NameEncoding& encoding : NameEncodings()) {
    // Each entry of NameEncodings is one the menu lists, and the comparison below fixes their
    // order.
    QVERIFY(encoding.offeredByMenu());
    texts.append(encoding.menuText());
  }
  QCOMPARE(texts, QStringList({"Central European (Windows-1250)", "Cyrillic (Windows-1251)", "Western (Windows-1252)",
                               "Greek (Windows-1253)", "Turkish (Windows-1254)", "Baltic (Windows-1257)", "UTF-8"}));
  // A default-constructed NameEncoding is Windows-1250.
  QCOMPARE(NameEncoding(), NameEncoding::Windows1250);
}

void TestNameEncoding::otherCodePages() {
  // Each one the window can read names in and the menu does not list
  // already; the ones every glibc has among them.
  const QStringList pages = OtherCodePages();
  for (const QString& page : pages) {
    const std::optional<NameEncoding> encoding = NameEncodingFromName(page);
    QVERIFY2(encoding, qPrintable(page));
    QCOMPARE(encoding->name(), page);
    QVERIFY2(!encoding->offeredByMenu(), qPrintable(page));
    // The menu text of such a page contains its name, in any letter case.
    QVERIFY2(encoding->menuText().contains(page, Qt::CaseInsensitive), qPrintable(page));
  }
  // These pages must be in the list.
  for (const char* page : {"KOI8-R", "ISO-8859-2", "CP437", "WINDOWS-1255", "ISO-8859-16"}) {
    QVERIFY2(pages.contains(QLatin1String(page)), page);
  }
  // removeDuplicates returns how many it removed, so 0 means each page appears once. The copy is
  // needed because pages is const.
  QCOMPARE(QStringList(pages).removeDuplicates(), 0);
  // A name not in the table is its own menu text.
  QCOMPARE(NameEncodingFromName(u"latin2")->menuText(), QString("LATIN2"));
  QCOMPARE(NameEncodingFromName(u"koi8-r")->menuText(), QString("Cyrillic (KOI8-R)"));
}

void TestNameEncoding::windowFaceDrawsCyrillicAndGreek() {
  // The face standing in for Tahoma must hold the letters itself: a
  // fallback face for some names would set them apart from the rest.
  InstallFontSubstitutions();
  const QFont face = TahomaFont(9, false);
  // The Latin raw font gives the reference family. If it is invalid, no font is installed at all.
  const QRawFont latin = QRawFont::fromFont(face, QFontDatabase::Latin);
  if (!latin.isValid()) QSKIP("no font installed");
  // "Nimbus Sans [urw]" and "nimbus sans" are one family.
  const auto family = [](const QRawFont& font) {
    // Everything from " [" on is cut off and the case is folded, so both spellings compare equal.
    return font.familyName().section(QLatin1String(" ["), 0, 0).toLower();
  };
  for (const auto& [system, sample] : {std::pair{QFontDatabase::Cyrillic, QStringLiteral("ЧелсиЖЯЁ")},
                                       std::pair{QFontDatabase::Greek, QStringLiteral("ΑθήναΩψ")}}) {
    // fromFont with a writing system yields the face Qt would draw that script with. It must be
    // the same family as for Latin and cover every sample letter.
    const QRawFont raw = QRawFont::fromFont(face, system);
    QVERIFY(raw.isValid());
    QCOMPARE(family(raw), family(latin));
    for (const QChar c : sample) QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
  }
}

QTEST_MAIN(TestNameEncoding)
#include "TestNameEncoding.moc"
