// Map pictures: which file a map name finds in the levelshots folders.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "Levelshots.h"

class TestLevelshots : public QObject {
  Q_OBJECT

 private slots:
  void lookup_data();
  void lookup();
};

// Each row builds two folders from its file lists and checks which file LevelshotFile returns for
// the map name, or that it returns none.
void TestLevelshots::lookup_data() {
  // Files in the user's folder and in the program's folder ("|"-separated),
  // the map name, and the file found as "user/<name>" or "program/<name>".
  QTest::addColumn<QString>("userFiles");
  QTest::addColumn<QString>("programFiles");
  QTest::addColumn<QString>("map");
  QTest::addColumn<QString>("found");
  QTest::newRow("program's folder alone") << ""
                                          << "mp_a.jpg"
                                          << "mp_a"
                                          << "program/mp_a.jpg";
  QTest::newRow("user's folder first") << "mp_a.jpg"
                                       << "mp_a.jpg"
                                       << "mp_a"
                                       << "user/mp_a.jpg";
  QTest::newRow("user's other maps") << "mp_b.jpg"
                                     << "mp_a.jpg"
                                     << "mp_a"
                                     << "program/mp_a.jpg";
  // The user's folder is searched first, in any letter case, before the program's folder is looked
  // at, even though the program's folder has the exact name.
  QTest::newRow("letter case in the user's folder wins") << "MP_A.jpg"
                                                         << "mp_a.jpg"
                                                         << "mp_a"
                                                         << "user/MP_A.jpg";
  // Within one folder, the exact spelling beats a file that matches only without regard to case.
  QTest::newRow("exact name before another case") << ""
                                                  << "MP_A.jpg|mp_a.jpg"
                                                  << "mp_a"
                                                  << "program/mp_a.jpg";
  QTest::newRow("case fallback") << ""
                                 << "Mp_A.JPG"
                                 << "mp_a"
                                 << "program/Mp_A.JPG";
  QTest::newRow("none") << "mp_b.jpg"
                        << "mp_c.jpg"
                        << "mp_a"
                        << "";
  // Names that hold a separator are refused, even though the mp_a.jpg they would reach exists
  // outside both folders.
  QTest::newRow("path separator") << ""
                                  << "mp_a.jpg"
                                  << "x/mp_a"
                                  << "";
  QTest::newRow("backslash") << ""
                             << "mp_a.jpg"
                             << "x\\mp_a"
                             << "";
  // Here "..jpg" exists in the program's folder, yet the name ".." is still refused.
  QTest::newRow("dot dot") << ""
                           << "..jpg"
                           << ".."
                           << "";
  // An empty map name finds nothing, even with a file named ".jpg" present.
  QTest::newRow("empty map") << ""
                             << ".jpg"
                             << ""
                             << "";
  // A directory named like the picture is passed over, and the search goes on to the program's
  // folder.
  QTest::newRow("a folder named like a picture") << "mp_a.jpg/"
                                                 << "mp_a.jpg"
                                                 << "mp_a"
                                                 << "program/mp_a.jpg";
}

void TestLevelshots::lookup() {
  QFETCH(QString, userFiles);
  QFETCH(QString, programFiles);
  QFETCH(QString, map);
  QFETCH(QString, found);
  QTemporaryDir dir;
  const QString user = dir.filePath("user");
  const QString program = dir.filePath("program");
  // The folders are made in the same order LevelshotFile is given them, user first.
  for (const auto& [folder, files] : {std::pair{user, userFiles}, std::pair{program, programFiles}}) {
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : files.split('|', Qt::SkipEmptyParts)) {
      // A trailing "/" in the list stands for a directory, not a file.
      if (name.endsWith('/')) {
        QVERIFY(QDir().mkpath(folder + '/' + name));
        continue;
      }
      QFile file(folder + '/' + name);
      // Opening for writing creates an empty file. Only its existence matters here.
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
  }
  // Outside both folders, where ".." or a separator would lead.
  QFile outside(dir.filePath("mp_a.jpg"));
  QVERIFY(outside.open(QIODevice::WriteOnly));

  // The list order sets priority. An empty string means no picture was found.
  const QString file = LevelshotFile({user, program}, map);
  // Paths are compared relative to the temporary folder so the expected values don't depend on
  // where it lives. An empty result is kept empty instead of being passed to relativeFilePath.
  QCOMPARE(file.isEmpty() ? QString() : QDir(dir.path()).relativeFilePath(file), found);
}

QTEST_MAIN(TestLevelshots)
#include "TestLevelshots.moc"
