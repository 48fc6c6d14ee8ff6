// The keys, the mouse wheel and the context menu of the window, the name
// encoding, the recent logs and the open dialog's folder: each command acts
// only where its button would.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <string>

#include "AppShell.h"
#include "AppTestSupport.h"
#include "Funkce.h"
#include "Settings.h"
#include "frmMain.h"

namespace {

// 25 games; games 3, 4 and 5 and 20 to 24 have no players.
std::string TwentyFiveGames() {
  // Maps are named mp_1 to mp_25 by game number, so lblGameInfoMapname shows which game is on
  // screen.
  std::string log;
  for (int g = 1; g <= 25; ++g) {
    // Games with no players are what Ctrl+Left and Ctrl+Right skip: 3 to 5 and 20 to 24.
    const bool empty = (g >= 3 && g <= 5) || (g >= 20 && g <= 24);
    log += test::Game("mp_" + std::to_string(g), empty ? 0 : 2);
  }
  return log;
}

// Menu texts carry their keys after a tab, such as "Next game\tRight", so only the part before the
// first tab is matched. The first match is returned, or nullptr when there is none.
QAction* ActionNamed(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text().section(QLatin1Char('\t'), 0, 0) == text) return action;
  }
  return nullptr;
}

}  // namespace

class TestWindowCommands : public QObject, public test::ShellFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void keysStepAsTheButtonsDo_data();
  void keysStepAsTheButtonsDo();
  void keysBeforeALog();
  void heldKeyDrawsTheLatestGame();
  void textBoxKeepsItsKeys();
  void wheelStepsAGamePerNotch();
  void goToGameAsksForANumber();
  void escapeStopsAPass();
  void contextMenuListsTheCommands();
  void rightClickOnATextBoxOpensTheMenu();
  void menuEntriesOpenALog_data();
  void menuEntriesOpenALog();
  void encodingRedrawsAndIsKept();
  void otherCodePageFromTheMenu_data();
  void otherCodePageFromTheMenu();
  void encodingInTheSettings_data();
  void encodingInTheSettings();
  void recentLogsKeepTheLastEight();
  void dialogStartsInTheLastLogsFolder();
  void levelshotsFromTheUsersFolderFirst();
  void keyList();

 private:
  int64_t Current() const { return shell_->session().CurrentGame(); }

  // A log of at least 6 MiB, written once in initTestCase. It is big enough that a read is still
  // going when Escape or Ctrl+Q arrives, and it is the log the recent-logs menu opens.
  QString bigLog_;
};

void TestWindowCommands::initTestCase() {
  QVERIFY(dir_.isValid());
  // The user's folders (map pictures) in a place of the tests' own.
  QStandardPaths::setTestModeEnabled(true);
  std::string big;
  while (big.size() < (6u << 20)) big += test::Game("mp_big", 30, 2000);
  bigLog_ = Write("big.log", big);
}

void TestWindowCommands::init() {
  QVERIFY(Init(false));
  // The window is made active so that the keys sent by the tests reach its shortcuts.
  QApplication::setActiveWindow(shell_->window());
}

void TestWindowCommands::cleanup() { Cleanup(); }

void TestWindowCommands::keysStepAsTheButtonsDo_data() {
  // from is the starting game, key and modifiers are the key pressed, and to is the game expected
  // afterwards.
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("to");
  // Modifiers are kept as int to fit an int column and are cast back to Qt::KeyboardModifiers when
  // sent.
  const int none = Qt::NoModifier;
  const int ctrl = Qt::ControlModifier;
  QTest::newRow("right") << 1 << int(Qt::Key_Right) << none << 2;
  QTest::newRow("right at the last game") << 25 << int(Qt::Key_Right) << none << 25;
  QTest::newRow("left") << 2 << int(Qt::Key_Left) << none << 1;
  QTest::newRow("left at the first game") << 1 << int(Qt::Key_Left) << none << 1;
  QTest::newRow("backspace") << 3 << int(Qt::Key_Backspace) << none << 2;
  QTest::newRow("home") << 7 << int(Qt::Key_Home) << none << 1;
  QTest::newRow("end") << 7 << int(Qt::Key_End) << none << 25;
  // Page keys step 10 games and clamp: 3 goes to 13, 20 stops at 25, 12 goes to 2, and 5 stops at
  // 1.
  QTest::newRow("page down") << 3 << int(Qt::Key_PageDown) << none << 13;
  QTest::newRow("page down stops at the end") << 20 << int(Qt::Key_PageDown) << none << 25;
  QTest::newRow("page up") << 12 << int(Qt::Key_PageUp) << none << 2;
  QTest::newRow("page up stops at the start") << 5 << int(Qt::Key_PageUp) << none << 1;
  // Ctrl+Right from 2 passes the empty games 3, 4 and 5 and lands on 6. From 19 it passes 20 to 24
  // and lands on 25.
  QTest::newRow("ctrl right skips empty games") << 2 << int(Qt::Key_Right) << ctrl << 6;
  QTest::newRow("ctrl right to the last") << 19 << int(Qt::Key_Right) << ctrl << 25;
  QTest::newRow("ctrl right, none left") << 25 << int(Qt::Key_Right) << ctrl << 25;
  QTest::newRow("ctrl left skips empty games") << 6 << int(Qt::Key_Left) << ctrl << 2;
  // From inside the empty run 20 to 24, Ctrl+Left goes back to 19, the nearest earlier game with
  // players.
  QTest::newRow("ctrl left from an empty game") << 22 << int(Qt::Key_Left) << ctrl << 19;
  QTest::newRow("ctrl left, none left") << 1 << int(Qt::Key_Left) << ctrl << 1;
  // With a log open the open button is hidden, so Return does nothing.
  QTest::newRow("return with no open button") << 4 << int(Qt::Key_Return) << none << 4;
}

void TestWindowCommands::keysStepAsTheButtonsDo() {
  QFETCH(int, from);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, to);
  Open(Write("25.log", TwentyFiveGames()));
  frmMain* w = shell_->window();
  shell_->GoToGame(from);
  // Processing events lets the window draw game `from` before the key is pressed, so the labels
  // checked below come from the key alone.
  QCoreApplication::processEvents();
  QCOMPARE(Current(), from);
  Key(key, Qt::KeyboardModifiers(modifiers));
  QCOMPARE(Current(), to);
  QCOMPARE(w->lblHra->text(), QString("Games in log: %1/25").arg(to));
  QCOMPARE(w->lblGameInfoMapname->text(), QString("mp_%1").arg(to));
  // The previous and next buttons are visible only where a step that way exists: no previous on
  // game 1, no next on game 25.
  QCOMPARE(w->cmdHraPred->isVisibleTo(w), to > 1);
  QCOMPARE(w->cmdHraDalsi->isVisibleTo(w), to < 25);
  // The one dialog call is the one Open made.
  QCOMPARE(dialog_.calls, 1);  // the open only
}

void TestWindowCommands::keysBeforeALog() {
  frmMain* w = shell_->window();
  for (int key :
       {int(Qt::Key_Right), int(Qt::Key_Left), int(Qt::Key_End), int(Qt::Key_PageDown), int(Qt::Key_Escape)}) {
    Key(key);
  }
  Key(Qt::Key_Right, Qt::ControlModifier);
  Key(Qt::Key_R, Qt::ControlModifier);  // no restart button yet
  Key(Qt::Key_C, Qt::ControlModifier);  // no game to copy
  // The same window shows that Ctrl+R did not restart before a log was open.
  QCOMPARE(shell_->window(), w);
  QVERIFY(w->cmdOpenFile->isVisibleTo(w));
  QVERIFY(!w->lblHra->isVisibleTo(w));
  QCOMPARE(dialog_.calls, 0);

  // The open button is there: Return and Ctrl+O open the dialog.
  Key(Qt::Key_Return);
  QCOMPARE(dialog_.calls, 1);
  Key(Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(dialog_.calls, 2);
  answer_ = Write("two.log", test::Game("mp_a", 2) + test::Game("mp_b", 2));
  // Return and keypad Enter both stand for the open button while it is shown.
  Key(Qt::Key_Enter);  // on the keypad
  QCOMPARE(dialog_.calls, 3);
  QVERIFY(WaitForRead());
  QCOMPARE(w->lblHra->text(), QString("Games in log: 1/2"));
  // Once the log is open, Return and Enter have no button to stand for
  // (Ctrl+O opens another log after asking: TestStaying).
  Key(Qt::Key_Return);
  Key(Qt::Key_Enter);
  QCOMPARE(dialog_.calls, 3);

  // Ctrl+R is the restart button.
  Key(Qt::Key_R, Qt::ControlModifier);
  // The window is replaced as soon as Ctrl+R is handled, and the new one is back at the open
  // button.
  QVERIFY(shell_->window() != w);
  QVERIFY(shell_->window()->cmdOpenFile->isVisibleTo(shell_->window()));
}

void TestWindowCommands::heldKeyDrawsTheLatestGame() {
  // Presses that come faster than the window draws move the place each
  // time, but only the latest game is drawn.
  Open(Write("25.log", TwentyFiveGames()));
  frmMain* w = shell_->window();
  QList<int64_t> shown;
  connect(shell_.get(), &AppShell::gameShown, this, [&](int64_t g) { shown.append(g); });
  // From game 1, 24 presses reach game 25 and the other 6 find no next game.
  for (int i = 0; i < 30; ++i) QTest::keyPress(w, Qt::Key_Right);
  QCOMPARE(Current(), 25);  // 24 steps act, the rest find no next game
  // Nothing has been drawn while the presses are handled. The single gameShown after the event
  // loop runs is for the latest place only.
  QVERIFY(shown.isEmpty());
  QCoreApplication::processEvents();
  QCOMPARE(shown, QList<int64_t>{25});
  QCOMPARE(w->lblHra->text(), QString("Games in log: 25/25"));
  QVERIFY(!w->cmdHraDalsi->isVisibleTo(w));

  // A click on a button meanwhile acts on the game it shows.
  for (int i = 0; i < 5; ++i) QTest::keyPress(w, Qt::Key_Left);
  QTest::mouseClick(w->cmdHraPred, Qt::LeftButton);
  QCOMPARE(Current(), 19);
  QCoreApplication::processEvents();
  QCOMPARE(w->lblHra->text(), QString("Games in log: 19/25"));
}

void TestWindowCommands::textBoxKeepsItsKeys() {
  Open(Write("25.log", TwentyFiveGames()));
  frmMain* w = shell_->window();
  QLineEdit* name = w->txtJmeno(1);
  name->setFocus();
  name->setCursorPosition(0);
  // Right and End move the cursor inside the name box and do not change the game.
  QTest::keyClick(name, Qt::Key_Right);
  QTest::keyClick(name, Qt::Key_End);
  QCoreApplication::processEvents();
  QCOMPARE(Current(), 1);
  QCOMPARE(name->cursorPosition(), name->text().size());
  // Keys a text box has no use for still step.
  QTest::keyClick(name, Qt::Key_PageDown);
  QCoreApplication::processEvents();
  QCOMPARE(Current(), 11);
}

void TestWindowCommands::wheelStepsAGamePerNotch() {
  Open(Write("25.log", TwentyFiveGames()));
  frmMain* w = shell_->window();
  auto wheel = [&](int delta) {
    // Labels and text boxes pass a wheel on to the window, but only one the
    // window system sent; this one goes to the window directly.
    const QPointF at(400, 300);
    // The pixel delta is left empty and only the angle delta is set: each 120 is one notch, and a
    // negative value steps forward.
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
    QCoreApplication::processEvents();
  };
  wheel(-120);
  QCOMPARE(Current(), 2);
  wheel(-120);
  wheel(-120);
  QCOMPARE(Current(), 4);
  wheel(120);
  QCOMPARE(Current(), 3);
  // A fine wheel: three thirds of a notch are one game.
  wheel(-40);
  wheel(-40);
  QCOMPARE(Current(), 3);
  wheel(-40);
  QCOMPARE(Current(), 4);
  QCOMPARE(w->lblHra->text(), QString("Games in log: 4/25"));
  // Ten notches back from 4 stop at game 1.
  for (int i = 0; i < 10; ++i) wheel(120);
  QCOMPARE(Current(), 1);
}

void TestWindowCommands::goToGameAsksForANumber() {
  Open(Write("25.log", TwentyFiveGames()));
  QString label;
  int minimum = 0, maximum = 0;
  {
    test::Answer<QInputDialog> answer([&](QInputDialog* dialog) {
      label = dialog->labelText();
      minimum = dialog->intMinimum();
      maximum = dialog->intMaximum();
      dialog->setIntValue(17);
      dialog->accept();
    });
    Key(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(answer.answered(), 1);
  }
  // The label and the bounds both come from the 25 games in the log.
  QCOMPARE(label, QString::fromUtf8("Go to game (1–25)"));
  QCOMPARE(minimum, 1);
  QCOMPARE(maximum, 25);
  QCOMPARE(Current(), 17);
  QCOMPARE(shell_->window()->lblHra->text(), QString("Games in log: 17/25"));

  test::Answer<QInputDialog> cancel([](QInputDialog* dialog) {
    // The value set before the reject is dropped, and the place stays at 17.
    dialog->setIntValue(3);
    dialog->reject();
  });
  Key(Qt::Key_G, Qt::ControlModifier);
  QCOMPARE(cancel.answered(), 1);
  QCOMPARE(Current(), 17);
}

void TestWindowCommands::escapeStopsAPass() {
  QPointer<frmMain> old = shell_->window();
  // Comes before the read's first piece, which waits for the event loop.
  QTimer::singleShot(0, old, [&] {
    QApplication::setActiveWindow(old);
    QTest::keyClick(old, Qt::Key_Escape);
  });
  Open(bigLog_);
  QVERIFY(shell_->window() != old);
  // Fewer than 1000 bytes of a 6 MiB log were read, so the pass stopped almost at once. The
  // stopped pass leaves a new window at the open button.
  QVERIFY(shell_->bytesReadByLastPass() < 1000);
  QVERIFY(shell_->window()->cmdOpenFile->isVisibleTo(shell_->window()));

  // Ctrl+Q during a pass closes the window; the pass stops.
  QPointer<frmMain> w = shell_->window();
  QTimer::singleShot(0, w, [&] {
    QApplication::setActiveWindow(w);
    QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
  });
  Open(bigLog_);
  // Ctrl+Q leaves the shell with no window, and the pass reads no further.
  QVERIFY(shell_->window() == nullptr);
  QVERIFY(shell_->bytesReadByLastPass() < 1000);
}

void TestWindowCommands::contextMenuListsTheCommands() {
  // The menu is owned here and is deleted when the unique_ptr is reset or goes out of scope.
  std::unique_ptr<QMenu> menu(shell_->CreateContextMenu(shell_->window()));
  // Each command with its keys; at start only opening and the rest that
  // need no log act.
  const struct {
    const char* text;
    const char* keys;
    bool enabled;
  } expected[] = {
      {"Open a log…", "Ctrl+O, Return", true},
      {"Next game", "Right", false},
      {"Previous game", "Left, Backspace", false},
      {"First game", "Home", false},
      {"Last game", "End", false},
      {"10 games forward", "PgDown", false},
      {"10 games back", "PgUp", false},
      {"Next game with players", "Ctrl+Right", false},
      {"Previous game with players", "Ctrl+Left", false},
      {"Go to game…", "Ctrl+G", false},
      {"Copy the game", "Ctrl+C", false},
      {"Copy a picture of the window", "Ctrl+Shift+C", true},
      {"Stop the analysis", "Esc", false},
      {"Restart", "Ctrl+R", false},
      {"Keys", "F1", true},
      {"Quit", "Ctrl+Q", true},
  };
  // For each command, the text before the tab names it and the text after the tab must be exactly
  // its keys. The enabled state is as expected with no log open.
  for (const auto& e : expected) {
    QAction* action = ActionNamed(menu.get(), QString::fromUtf8(e.text));
    QVERIFY2(action, e.text);
    QCOMPARE(action->text().section(QLatin1Char('\t'), 1), QString::fromLatin1(e.keys));
    QVERIFY2(action->isEnabled() == e.enabled, e.text);
  }
  QAction* follow = ActionNamed(menu.get(), QStringLiteral("Follow the log"));
  QVERIFY(follow && follow->isCheckable());
  // Follow the log is a checkable entry that mirrors the stored follow setting.
  QCOMPARE(follow->isChecked(), settings_->follow());
  QVERIFY(ActionNamed(menu.get(), QStringLiteral("Recent logs")));
  // With no recent logs the entry is there but disabled.
  QVERIFY(!ActionNamed(menu.get(), QStringLiteral("Recent logs"))->isEnabled());  // none yet

  QMenu* encodings = ActionNamed(menu.get(), QStringLiteral("Name encoding"))->menu();
  QVERIFY(encodings);
  QStringList texts, checked;
  for (QAction* a : encodings->actions()) {
    texts.append(a->text());
    if (a->isChecked()) checked.append(a->text());
  }
  // The seven fixed encodings come first and "Other code page…" comes last. Later tests use index
  // 1 for Windows-1251 and index 7 onward for the extra entries.
  QCOMPARE(texts, QStringList({"Central European (Windows-1250)", "Cyrillic (Windows-1251)", "Western (Windows-1252)",
                               "Greek (Windows-1253)", "Turkish (Windows-1254)", "Baltic (Windows-1257)", "UTF-8",
                               QString::fromUtf8("Other code page…")}));
  QCOMPARE(checked, QStringList{"Central European (Windows-1250)"});

  // With a log open at its first game: stepping forward acts, back does not.
  Open(Write("25.log", TwentyFiveGames()));
  // A fresh menu is built, because the enabled states are set when the menu is created.
  menu.reset(shell_->CreateContextMenu(shell_->window()));
  // Opening another log acts too, and asks first (TestStaying).
  QVERIFY(ActionNamed(menu.get(), QStringLiteral("Open a log…"))->isEnabled());
  QVERIFY(ActionNamed(menu.get(), QStringLiteral("Next game"))->isEnabled());
  QVERIFY(!ActionNamed(menu.get(), QStringLiteral("Previous game"))->isEnabled());
  QVERIFY(ActionNamed(menu.get(), QStringLiteral("Restart"))->isEnabled());
  // The entry is triggered directly, and the event loop then runs so the step is handled before
  // the place is checked.
  ActionNamed(menu.get(), QStringLiteral("Last game"))->trigger();
  QCoreApplication::processEvents();
  QCOMPARE(Current(), 25);
}

void TestWindowCommands::rightClickOnATextBoxOpensTheMenu() {
  Open(Write("25.log", TwentyFiveGames()));
  QLineEdit* box = shell_->window()->txtJmeno(1);
  // The context-menu event goes to the name box, and the popup that appears must be the window's
  // own menu, named contextMenu, not the line edit's.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), box->mapToGlobal(QPoint(3, 3)));
  QApplication::sendEvent(box, &event);
  QMenu* shown = nullptr;
  QTRY_VERIFY((shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
  QCOMPARE(shown->objectName(), QString("contextMenu"));
  QVERIFY(ActionNamed(shown, QStringLiteral("Next game")));
  // The popup is closed so it does not stay open into the next test.
  shown->close();
}

void TestWindowCommands::menuEntriesOpenALog_data() {
  QTest::addColumn<QString>("entry");
  QTest::newRow("open a log") << QString::fromUtf8("Open a log…");
  QTest::newRow("recent logs") << QStringLiteral("Recent logs");
}

void TestWindowCommands::menuEntriesOpenALog() {
  // Clicked as the user clicks them: the menu handles the click, and the
  // log opened from it is read while the menu goes away.
  QFETCH(QString, entry);
  // bigLog_ is added as the only recent entry and is also the dialog's answer, so both rows open
  // the same log.
  settings_->addRecentLog(QStringList{bigLog_});
  answer_ = bigLog_;
  frmMain* w = shell_->window();
  const QPoint at(400, 300);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
  QApplication::sendEvent(w, &event);
  QMenu* menu = nullptr;
  QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
  QAction* action = ActionNamed(menu, entry);
  QVERIFY(action && action->isEnabled());
  // The click lands on the centre of the entry's rectangle, as a user would click it.
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
  // Recent logs has a submenu with the one entry, and that entry is clicked as well. Open a log
  // has no submenu and goes to the dialog instead.
  if (QMenu* recent = action->menu()) {
    QTRY_VERIFY(recent->isVisible());
    QCOMPARE(recent->actions().size(), 1);
    QTest::mouseClick(recent, Qt::LeftButton, Qt::NoModifier, recent->actionGeometry(recent->actions().at(0)).center());
  }
  // The check waits until either a read is going or games have arrived, before waiting for the
  // read to finish.
  QTRY_VERIFY(shell_->analysing() || shell_->session().HasGames());
  QVERIFY(WaitForRead());
  QCOMPARE(shell_->window(), w);
  QTRY_COMPARE(w->lblSoubor->text(), QString("big.log"));
  QCOMPARE(w->lblHra->text(), QString("Games in log: 1/%1").arg(shell_->session().GameCount()));
  // The recent entry opens its log without the file dialog.
  QCOMPARE(dialog_.calls, entry == QStringLiteral("Recent logs") ? 0 : 1);
  // The menu must be gone once the log is read.
  QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
}

void TestWindowCommands::encodingRedrawsAndIsKept() {
  // "Челси" and "Αθήνα" as their servers wrote them.
  std::string log =
      "  0:00 InitGame: \\g_gametype\\dm\\mapname\\m\\\n  0:01 J;0;1;\xD7\xE5\xEB\xF1\xE8\n"
      "  0:02 J;0;2;\xC1\xE8\xDE\xED\xE1\n  5:00 ShutdownGame:\n";
  Open(Write("names.log", log));
  frmMain* w = shell_->window();
  QCOMPARE(w->txtJmeno(1)->text(), QString::fromUtf8(" 01 ×ĺëńč"));  // read as Central European

  std::unique_ptr<QMenu> menu(shell_->CreateContextMenu(w));
  // Index 1 of the submenu is Windows-1251, and the name box is drawn again with it at once.
  ActionNamed(menu.get(), QStringLiteral("Name encoding"))->menu()->actions().at(1)->trigger();
  QCOMPARE(w->txtJmeno(1)->text(), QString::fromUtf8(" 01 Челси"));  // at once
  QCOMPARE(shell_->encoding(), NameEncoding::Windows1251);
  QCOMPARE(settings_->encoding(), NameEncoding::Windows1251);

  // The command line's choice is for one run only.
  shell_->SetEncodingForThisRun(NameEncoding::Windows1253);
  QCOMPARE(w->txtJmeno(2)->text(), QString::fromUtf8(" 02 Αθήνα"));
  QCOMPARE(settings_->encoding(), NameEncoding::Windows1251);

  // The next run starts with the kept choice.
  menu.reset();
  shell_.reset();
  Settings again(dir_.filePath("settings.conf"));
  AppShell next(&again);
  QCOMPARE(next.encoding(), NameEncoding::Windows1251);
}

void TestWindowCommands::otherCodePageFromTheMenu_data() {
  // typed is null for a cancelled dialog. name is player 1's box afterwards, and entries are the
  // submenu texts from index 7 on, with the checked one in brackets. refused means a message box
  // is expected.
  QTest::addColumn<QString>("typed");  // null: the dialog is cancelled
  QTest::addColumn<QString>("encoding");
  QTest::addColumn<QString>("name");     // player 1 as then shown
  QTest::addColumn<QString>("entries");  // of the submenu after the seven, with the checked one in [ ]
  QTest::addColumn<bool>("refused");
  const QString asIs = QString::fromUtf8(" 01 ÷ÉËÔĎŇ");  // KOI8-R read as Central European
  const QString other = QString::fromUtf8("Other code page…");
  QTest::newRow("koi8-r") << "KOI8-R"
                          << "KOI8-R" << QString::fromUtf8(" 01 Виктор") << "[Cyrillic (KOI8-R)], " + other << false;
  QTest::newRow("typed lower case") << "koi8-r"
                                    << "KOI8-R" << QString::fromUtf8(" 01 Виктор") << "[Cyrillic (KOI8-R)], " + other
                                    << false;
  // cp1251 resolves to WINDOWS-1251, which is one of the seven fixed entries, so no extra entry is
  // added and that fixed entry is the one checked.
  QTest::newRow("one of the menu's, typed") << "cp1251"
                                            << "WINDOWS-1251" << QString::fromUtf8(" 01 чЙЛФПТ") << other << false;
  QTest::newRow("a name only iconv knows")
      << "latin2"
      << "LATIN2" << QString::fromUtf8(" 01 ÷ÉËÔĎŇ") << "[LATIN2], " + other << false;
  // A name that is not known, and a multi-byte encoding, are both refused with a message. The
  // encoding stays WINDOWS-1250, and player 1's name is shown as before.
  QTest::newRow("unknown") << "KOI9-R"
                           << "WINDOWS-1250" << asIs << other << true;
  QTest::newRow("multi-byte") << "UTF-16"
                              << "WINDOWS-1250" << asIs << other << true;
  QTest::newRow("cancelled") << QString() << "WINDOWS-1250" << asIs << other << false;
}

void TestWindowCommands::otherCodePageFromTheMenu() {
  QFETCH(QString, typed);
  QFETCH(QString, encoding);
  QFETCH(QString, name);
  QFETCH(QString, entries);
  QFETCH(bool, refused);
  // "Виктор" as a KOI8-R server wrote it.
  Open(Write("koi8.log",
             "  0:00 InitGame: \\g_gametype\\dm\\mapname\\m\\\n  0:01 J;0;1;\xF7\xC9\xCB\xD4\xCF\xD2\n"
             "  5:00 ShutdownGame:\n"));
  frmMain* w = shell_->window();
  // The menu is rebuilt on each call so its entries reflect the current choice. Resetting the
  // unique_ptr deletes the previous menu.
  const auto submenu = [this, w](std::unique_ptr<QMenu>& menu) {
    menu.reset(shell_->CreateContextMenu(w));
    return ActionNamed(menu.get(), QStringLiteral("Name encoding"))->menu();
  };
  std::unique_ptr<QMenu> menu;
  QStringList offered;
  QString message;
  {
    test::Answer<QInputDialog> answer([&](QInputDialog* dialog) {
      offered = dialog->comboBoxItems();
      if (typed.isNull()) {
        dialog->reject();
        return;
      }
      dialog->setTextValue(typed);
      dialog->accept();
    });
    test::Answer<QMessageBox> tell([&](QMessageBox* box) {
      message = box->text();
      box->accept();
    });
    // The last entry of the submenu is "Other code page…".
    submenu(menu)->actions().constLast()->trigger();
    QCOMPARE(answer.answered(), 1);
    QCOMPARE(tell.answered(), refused ? 1 : 0);
  }
  // The dialog's list offers other code pages but leaves out WINDOWS-1251, which the menu already
  // has.
  QVERIFY(offered.contains("KOI8-R") && offered.contains("ISO-8859-2") && !offered.contains("WINDOWS-1251"));
  // A refusal quotes the typed text in single quotes.
  if (refused) QVERIFY2(message.contains(QStringLiteral("'%1'").arg(typed)), qPrintable(message));

  QCOMPARE(w->txtJmeno(1)->text(), name);  // drawn again at once
  // The shell and the settings hold the same resolved name, not the text as typed: koi8-r becomes
  // KOI8-R.
  QCOMPARE(shell_->encoding().name(), encoding);
  QCOMPARE(settings_->encoding().name(), encoding);
  QStringList after;
  // The seven fixed entries are skipped, so only an added entry and "Other code page…" remain.
  for (QAction* a : submenu(menu)->actions().mid(7)) after.append(a->isChecked() ? "[" + a->text() + "]" : a->text());
  QCOMPARE(after.join(", "), entries);
  int checked = 0;
  // Exactly one entry in the whole submenu is checked.
  for (QAction* a : submenu(menu)->actions()) checked += a->isChecked();
  QCOMPARE(checked, 1);

  // Back to one of the seven: the other code page's entry goes.
  submenu(menu)->actions().at(1)->trigger();
  QCOMPARE(shell_->encoding(), NameEncoding::Windows1251);
  QCOMPARE(submenu(menu)->actions().size(), 8);
}

void TestWindowCommands::encodingInTheSettings_data() {
  // stored is null when no key is written. encoding is the name that Settings must report.
  QTest::addColumn<QString>("stored");  // null: nothing stored
  QTest::addColumn<QString>("encoding");
  QTest::newRow("first run") << QString() << "WINDOWS-1250";
  QTest::newRow("one of the seven") << "WINDOWS-1251"
                                    << "WINDOWS-1251";
  QTest::newRow("utf-8") << "UTF-8"
                         << "UTF-8";
  QTest::newRow("another code page") << "KOI8-R"
                                     << "KOI8-R";
  // An alias written by hand resolves to its canonical name: cp1257 becomes WINDOWS-1257.
  QTest::newRow("an alias, by hand") << "cp1257"
                                     << "WINDOWS-1257";
  // An unknown name, a multi-byte encoding and an empty string all fall back to WINDOWS-1250.
  QTest::newRow("unknown") << "KOI9-R"
                           << "WINDOWS-1250";
  QTest::newRow("multi-byte") << "SHIFT_JIS"
                              << "WINDOWS-1250";
  QTest::newRow("empty") << ""
                         << "WINDOWS-1250";
}

void TestWindowCommands::encodingInTheSettings() {
  QFETCH(QString, stored);
  QFETCH(QString, encoding);
  const QString file = dir_.filePath("encoding.conf");
  // The file is removed first so a row never sees the value the previous row left.
  QFile::remove(file);
  // The temporary QSettings writes its value when it is destroyed at the end of the statement,
  // before Settings reads the file.
  if (!stored.isNull()) QSettings(file, QSettings::IniFormat).setValue("names/encoding", stored);
  QCOMPARE(Settings(file).encoding().name(), encoding);

  // What is saved reads back the same, under its one spelling.
  Settings(file).setEncoding(*NameEncodingFromName(encoding));
  QCOMPARE(Settings(file).encoding().name(), encoding);
  // What is written back is the canonical name, so the cp1257 row ends with WINDOWS-1257 in the
  // file.
  QCOMPARE(QSettings(file, QSettings::IniFormat).value("names/encoding").toString(), encoding);
}

void TestWindowCommands::recentLogsKeepTheLastEight() {
  QStringList opened;
  for (int i = 1; i <= 9; ++i) {
    const QString path = Write(QString("recent%1.log").arg(i), test::Game("mp_r", 2));
    // opened is kept newest first, the same order as the recent list.
    opened.prepend(path);
    Open(path);
    QCOMPARE(shell_->window()->lblSoubor->text(), QFileInfo(path).fileName());
    shell_->cmdRestart_Click();
  }
  // Opening the fourth newest log again moves it to the front rather than adding it twice.
  Open(opened.at(3));  // opened again: first in the list, not twice
  opened.move(3, 0);
  shell_->cmdRestart_Click();
  QList<QStringList> entries;
  // Of the nine logs only the newest eight are kept, so recent1.log drops out. Each entry is a
  // one-path list.
  for (const QString& path : opened.mid(0, 8)) entries.append(QStringList{path});
  QCOMPARE(settings_->recentLogs(), entries);

  std::unique_ptr<QMenu> menu(shell_->CreateContextMenu(shell_->window()));
  QMenu* recent = ActionNamed(menu.get(), QStringLiteral("Recent logs"))->menu();
  QCOMPARE(recent->actions().size(), 8);
  // Menu entries show the path with the platform's separators, in the same order as the list.
  QCOMPARE(recent->actions().at(2)->text(), QDir::toNativeSeparators(opened.at(2)));
  recent->actions().at(2)->trigger();
  QTRY_COMPARE(shell_->window()->lblSoubor->text(), QFileInfo(opened.at(2)).fileName());
}

void TestWindowCommands::dialogStartsInTheLastLogsFolder() {
  // With no answer the dialog opens no log, and only its starting folder is recorded.
  answer_.clear();
  QTest::mouseClick(shell_->window()->cmdOpenFile, Qt::LeftButton);
  QCOMPARE(dialog_.folder, QDir::homePath());  // the first time

  const QString path = Write("elsewhere/folder/one.log", test::Game("mp_a", 2));
  Open(path);
  // Opening a log stores its folder, and the next dialog starts there.
  QCOMPARE(settings_->lastFolder(), QFileInfo(path).absolutePath());
  shell_->cmdRestart_Click();
  QTest::mouseClick(shell_->window()->cmdOpenFile, Qt::LeftButton);
  QCOMPARE(dialog_.folder, QFileInfo(path).absolutePath());

  // A folder that is gone gives the home folder again.
  QVERIFY(QDir(QFileInfo(path).absolutePath()).removeRecursively());
  QTest::mouseClick(shell_->window()->cmdOpenFile, Qt::LeftButton);
  QCOMPARE(dialog_.folder, QDir::homePath());
}

void TestWindowCommands::levelshotsFromTheUsersFolderFirst() {
  // The folder sits under the test-mode generic data location set in initTestCase, so the user's
  // real folder is never touched.
  const QString user =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/fragtally/levelshots");
  QVERIFY(QDir().mkpath(user));
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(Qt::green);
  QVERIFY(picture.save(user + "/mp_mine.jpg"));

  Open(Write("maps.log", test::Game("mp_mine", 2) + test::Game("mp_nowhere", 2)));
  frmMain* w = shell_->window();
  QCOMPARE(shell_->session().levelshotFolders().value(0), user);
  QCOMPARE(w->imgLevelshot->picture().size(), QSize(40, 40));
  Key(Qt::Key_Right);
  // mp_nowhere has no picture in any folder, so the 150×80 placeholder is shown instead of a 40×40
  // picture.
  QCOMPARE(w->imgLevelshot->picture().size(), QSize(150, 80));  // the placeholder
  // The folder is removed so later tests find no user pictures.
  QVERIFY(QDir(user).removeRecursively());
}

void TestWindowCommands::keyList() {
  Key(Qt::Key_F1);
  // The key list is a non-modal message box, so Key returns while it is open. It is found among
  // the top-level widgets, and the last visible one wins.
  QMessageBox* box = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible()) box = b;
  }
  QVERIFY(box);
  QCOMPARE(box->windowTitle(), QString("Keys"));
  // The box must be non-modal, so the window still takes keys while the list is shown.
  QCOMPARE(box->windowModality(), Qt::NonModal);
  for (const char* text : {"Ctrl+G", "Go to game", "PgDown", "Ctrl+Shift+C", "Mouse wheel"}) {
    QVERIFY2(box->text().contains(QString::fromUtf8(text)), text);
  }
  box->close();
}

QTEST_MAIN(TestWindowCommands)
#include "TestWindowCommands.moc"
