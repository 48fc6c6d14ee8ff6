// fragtally [--encoding NAME] [LOG]: what each command line asks for, and
// that --help and --version answer without a display.

#include <QProcess>
#include <QtTest>

#include "CommandLine.h"

// Registers the enum with Qt's meta-type system so that `QTest::addColumn<CommandLine::Action>`
// and `QFETCH` can carry it in the test table.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void parse_data();
  void parse();
  void helpAndVersionNeedNoDisplay_data();
  void helpAndVersionNeedNoDisplay();
};

// Each row feeds `ParseCommandLine` one argument list. The "error" cell is matched as a substring.
// A row whose error is empty places no demand on the message, since every string contains the
// empty one.
void TestCommandLine::parse_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<CommandLine::Action>("action");
  QTest::addColumn<QString>("encoding");  // its name; empty: none given
  QTest::addColumn<QString>("log");
  QTest::addColumn<QString>("error");  // a part of it
  // Expected value of `toolkitOptions`. Only the "-style fusion" row expects true. When an unknown
  // option is also present ("-platform … --bogus"), the flag is expected to stay false.
  QTest::addColumn<bool>("toolkit");
  using A = CommandLine::Action;
  // A null string, so it compares equal to the `QString()` that `parse` uses when no encoding was
  // chosen.
  const QString none;
  QTest::newRow("nothing") << QStringList{} << A::Run << none << ""
                           << "" << false;
  QTest::newRow("a log") << QStringList{"games.log"} << A::Run << none << "games.log"
                         << "" << false;
  // The name given on the command line is compared with the canonical name of the matching
  // `NameEncoding`, so spelling differences vanish. For example, "cp1253" resolves to
  // `Windows1253`.
  QTest::newRow("encoding and log") << QStringList{"--encoding", "WINDOWS-1251", "x.log"} << A::Run
                                    << NameEncoding::Windows1251.name() << "x.log"
                                    << "" << false;
  QTest::newRow("encoding with =") << QStringList{"--encoding=utf-8", "x.log"} << A::Run << NameEncoding::Utf8.name()
                                   << "x.log"
                                   << "" << false;
  // An option placed after the log name is still honoured.
  QTest::newRow("log first") << QStringList{"x.log", "--encoding", "cp1253"} << A::Run
                             << NameEncoding::Windows1253.name() << "x.log"
                             << "" << false;
  // A bare "-" is taken as a file name, not as an option.
  QTest::newRow("a file named -") << QStringList{"-"} << A::Run << none << "-"
                                  << "" << false;
  // "--" ends option parsing, so the following "--help" becomes the log path.
  QTest::newRow("a file named like an option") << QStringList{"--", "--help"} << A::Run << none << "--help"
                                               << "" << false;
  QTest::newRow("help") << QStringList{"--help"} << A::Help << none << ""
                        << "" << false;
  // `logPath` is not checked for Help rows, because `parse` compares the encoding and log only
  // when the action is Run.
  QTest::newRow("-h") << QStringList{"-h", "x.log"} << A::Help << none << ""
                      << "" << false;
  // Help is expected even when an unknown option comes before it.
  QTest::newRow("help beats errors") << QStringList{"--bogus", "--help"} << A::Help << none << ""
                                     << "" << false;
  QTest::newRow("version") << QStringList{"--version"} << A::Version << none << ""
                           << "" << false;
  QTest::newRow("unknown option") << QStringList{"--bogus"} << A::UsageError << none << ""
                                  << "bogus" << false;
  // Any other argument starting with a dash counts as an option. The whole argument is quoted in
  // the error.
  QTest::newRow("a log named like an option") << QStringList{"-weird.log"} << A::UsageError << none << ""
                                              << "Unknown option '-weird.log'." << false;
  // With "=value" attached, only the part before "=" is quoted.
  QTest::newRow("an unknown option with a value") << QStringList{"x.log", "--weird=1"} << A::UsageError << none << ""
                                                  << "Unknown option '--weird'." << false;
  // Any code page the report takes, in the report's words when refused.
  QTest::newRow("a code page the menu lacks")
      << QStringList{"--encoding", "KOI8-R", "x.log"} << A::Run << QString("KOI8-R") << "x.log"
      << "" << false;
  // Lower case and a missing hyphen ("WINDOWS1251") both come back as the canonical upper-case,
  // hyphenated name.
  QTest::newRow("iso, lower case") << QStringList{"--encoding=iso-8859-2"} << A::Run << QString("ISO-8859-2") << ""
                                   << "" << false;
  QTest::newRow("no hyphen") << QStringList{"--encoding", "WINDOWS1251"} << A::Run << QString("WINDOWS-1251") << ""
                             << "" << false;
  QTest::newRow("utf8") << QStringList{"--encoding", "utf8"} << A::Run << QString("UTF-8") << ""
                        << "" << false;
  QTest::newRow("unknown encoding") << QStringList{"--encoding", "KOI9-R", "x.log"} << A::UsageError << none << ""
                                    << "unknown encoding 'KOI9-R'" << false;
  // A name that resolves to a known encoding is still refused if that encoding is not single-byte.
  QTest::newRow("multi-byte encoding") << QStringList{"--encoding", "SHIFT_JIS"} << A::UsageError << none << ""
                                       << "'SHIFT_JIS' is not an 8-bit code page" << false;
  // "--encoding=" carries an empty value. This differs from a bare "--encoding" with no following
  // argument, which the next row covers.
  QTest::newRow("empty encoding") << QStringList{"--encoding=", "x.log"} << A::UsageError << none << ""
                                  << "--encoding needs a name" << false;
  QTest::newRow("encoding without name") << QStringList{"--encoding"} << A::UsageError << none << ""
                                         << "encoding" << false;
  QTest::newRow("encoding twice") << QStringList{"--encoding", "UTF-8", "--encoding", "CP1251"} << A::UsageError << none
                                  << ""
                                  << "once" << false;
  QTest::newRow("two logs") << QStringList{"a.log", "b.log"} << A::UsageError << none << ""
                            << "only one log" << false;
  // An empty argument is refused as a log name rather than ignored.
  QTest::newRow("empty log name") << QStringList{""} << A::UsageError << none << ""
                                  << "empty" << false;
  QTest::newRow("a toolkit option") << QStringList{"-style", "fusion", "x.log"} << A::UsageError << none << ""
                                    << "style" << true;
  QTest::newRow("toolkit and unknown") << QStringList{"-platform", "offscreen", "--bogus"} << A::UsageError << none
                                       << ""
                                       << "bogus" << false;
}

void TestCommandLine::parse() {
  QFETCH(QStringList, args);
  QFETCH(CommandLine::Action, action);
  QFETCH(QString, encoding);
  QFETCH(QString, log);
  QFETCH(QString, error);
  QFETCH(bool, toolkit);
  // The program name is prepended because `ParseCommandLine` takes the full argument vector, first
  // element included.
  const CommandLine command = ParseCommandLine(QStringList{"fragtally"} + args);
  QCOMPARE(command.action, action);
  if (action == CommandLine::Action::Run) {
    QCOMPARE(command.encoding ? command.encoding->name() : QString(), encoding);
    QCOMPARE(command.logPath, log);
  }
  // The actual error is printed on failure, so a mismatch shows the message the parser produced.
  QVERIFY2(command.error.contains(error), qPrintable(command.error));
  QCOMPARE(command.toolkitOptions, toolkit);
}

// A success row expects exit status 0 with text on standard output only. A usage error expects
// status 2 with "fragtally: ", the message, a line feed and `UsageLine()` on standard error only.
void TestCommandLine::helpAndVersionNeedNoDisplay_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("err");
  QTest::newRow("version") << QStringList{"--version"} << 0 << "fragtally 0.8.0.4\n"
                           << "";
  QTest::newRow("help") << QStringList{"--help"} << 0 << HelpText() << "";
  QTest::newRow("wrong") << QStringList{"--encoding", "nope"} << 2 << ""
                         << "fragtally: unknown encoding 'nope'\n" + UsageLine();
  QTest::newRow("not 8-bit") << QStringList{"--encoding", "UTF-16"} << 2 << ""
                             << "fragtally: 'UTF-16' is not an 8-bit code page\n" + UsageLine();
  QTest::newRow("a log named like an option") << QStringList{"-weird.log"} << 2 << ""
                                              << "fragtally: Unknown option '-weird.log'.\n" + UsageLine();
}

// Runs the built program at `FRAGTALLY_PROGRAM` as a child process. This proves that help, version
// and usage errors are answered before anything needs a window system.
void TestCommandLine::helpAndVersionNeedNoDisplay() {
  QFETCH(QStringList, args);
  QFETCH(int, status);
  QFETCH(QString, out);
  QFETCH(QString, err);
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // No display and no platform: a window could not open.
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  // Removing the platform variable as well means the child cannot inherit a platform choice from
  // the test environment.
  env.remove("QT_QPA_PLATFORM");
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(FRAGTALLY_PROGRAM), args);
  // `waitForFinished` returns false after 20 seconds, so a child that hangs fails the test instead
  // of blocking it.
  QVERIFY(program.waitForFinished(20000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), status);
  // The output is compared exactly, so any extra text on either stream fails the row.
  QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), out);
  QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), err);
}

// No `QApplication` is created, so `parse` runs without one, and the process test relies on the
// child alone.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
