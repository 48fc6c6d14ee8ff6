// The window's keys, mouse wheel steps and context menu: one table of
// commands, each with its keys and the rule for when it acts, so the keys,
// the menu and the key list (F1) never disagree.

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "AppShell.h"
#include "GameClipboard.h"
#include "frmMain.h"

namespace {

struct Command {
  QString text;  // in the menu
  QList<QKeySequence> keys;
  std::function<bool(const AppShell&)> acts;
  std::function<void(AppShell&)> run;
  bool inMenu = true;
};

int64_t GameCount(const AppShell& shell) { return shell.session().tables.GameCount; }
int64_t Current(const AppShell& shell) { return shell.session().CurrentGame; }

bool CanStep(const AppShell& shell, int64_t delta) {
  if (!shell.ShowsGames()) return false;
  return delta > 0 ? Current(shell) < GameCount(shell) : Current(shell) > 1;
}

// The nearest game in the direction that has players, or 0.
int64_t GameWithPlayers(const AppShell& shell, int direction) {
  const fragtally::GameTables& tables = shell.session().tables;
  for (int64_t g = Current(shell) + direction; g >= 1 && g <= tables.GameCount; g += direction) {
    if (tables.game(g).PlayerCount() > 0) return g;
  }
  return 0;
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {QStringLiteral("Open a log…"),
       {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
       [](const AppShell& s) { return s.CanOpen(); },
       [](AppShell& s) { s.CmdOpenFile_Click(); }},
      {QStringLiteral("Next game"),
       {QKeySequence(Qt::Key_Right)},
       [](const AppShell& s) { return CanStep(s, 1); },
       [](AppShell& s) { s.StepGames(1); }},
      {QStringLiteral("Previous game"),
       {QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Backspace)},
       [](const AppShell& s) { return CanStep(s, -1); },
       [](AppShell& s) { s.StepGames(-1); }},
      {QStringLiteral("First game"),
       {QKeySequence(Qt::Key_Home)},
       [](const AppShell& s) { return CanStep(s, -1); },
       [](AppShell& s) { s.GoToGame(1); }},
      {QStringLiteral("Last game"),
       {QKeySequence(Qt::Key_End)},
       [](const AppShell& s) { return CanStep(s, 1); },
       [](AppShell& s) { s.GoToGame(GameCount(s)); }},
      {QStringLiteral("10 games forward"),
       {QKeySequence(Qt::Key_PageDown)},
       [](const AppShell& s) { return CanStep(s, 1); },
       [](AppShell& s) { s.StepGames(10); }},
      {QStringLiteral("10 games back"),
       {QKeySequence(Qt::Key_PageUp)},
       [](const AppShell& s) { return CanStep(s, -1); },
       [](AppShell& s) { s.StepGames(-10); }},
      {QStringLiteral("Next game with players"),
       {QKeySequence(Qt::CTRL | Qt::Key_Right)},
       [](const AppShell& s) { return s.ShowsGames() && GameWithPlayers(s, 1) != 0; },
       [](AppShell& s) { s.StepToGameWithPlayers(1); }},
      {QStringLiteral("Previous game with players"),
       {QKeySequence(Qt::CTRL | Qt::Key_Left)},
       [](const AppShell& s) { return s.ShowsGames() && GameWithPlayers(s, -1) != 0; },
       [](AppShell& s) { s.StepToGameWithPlayers(-1); }},
      {QStringLiteral("Go to game…"),
       {QKeySequence(Qt::CTRL | Qt::Key_G)},
       [](const AppShell& s) { return s.ShowsGames(); },
       [](AppShell& s) { s.AskGameNumber(); }},
      {QStringLiteral("Copy the game"),
       {QKeySequence(Qt::CTRL | Qt::Key_C)},
       [](const AppShell& s) { return s.ShowsGames(); },
       [](AppShell& s) { s.CopyGame(); }},
      {QStringLiteral("Copy a picture of the window"),
       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
       [](const AppShell& s) { return s.window() != nullptr; },
       [](AppShell& s) { s.CopyPicture(); }},
      {QStringLiteral("Stop the analysis"),
       {QKeySequence(Qt::Key_Escape)},
       [](const AppShell& s) { return s.CanStop(); },
       [](AppShell& s) { s.StopAnalysis(); }},
      {QStringLiteral("Restart"),
       {QKeySequence(Qt::CTRL | Qt::Key_R)},
       [](const AppShell& s) { return s.CanRestart(); },
       [](AppShell& s) { s.cmdRestart_Click(); }},
      {QStringLiteral("Keys"),
       {QKeySequence(Qt::Key_F1)},
       [](const AppShell&) { return true; },
       [](AppShell& s) { s.ShowKeys(); }},
      {QStringLiteral("Quit"),
       {QKeySequence(Qt::CTRL | Qt::Key_Q)},
       [](const AppShell& s) { return s.window() != nullptr; },
       [](AppShell& s) { s.Quit(); }},
  };
  return commands;
}

QString KeysText(const Command& command, QKeySequence::SequenceFormat format) {
  QStringList keys;
  for (const QKeySequence& key : command.keys) {
    // Enter on the keypad does what Return does; one name for both.
    if (key == QKeySequence(Qt::Key_Enter)) continue;
    keys.append(key.toString(format));
  }
  return keys.join(QStringLiteral(", "));
}

const Command* CommandNamed(const QString& text) {
  for (const Command& command : Commands()) {
    if (command.text == text) return &command;
  }
  return nullptr;
}

}  // namespace

void AppShell::CreateShortcuts() {
  for (const Command& command : Commands()) {
    for (const QKeySequence& key : command.keys) {
      // A shortcut of the window: it acts whichever control has the focus,
      // unless that control uses the key itself (a text box with the
      // cursor in it keeps the arrows, Home, End and Backspace).
      auto* shortcut = new QShortcut(key, window_);
      shortcut->setContext(Qt::WindowShortcut);
      const Command* c = &command;
      connect(shortcut, &QShortcut::activated, this, [this, c] {
        if (c->acts(*this)) c->run(*this);
      });
    }
  }
}

void AppShell::StepGames(int64_t delta) {
  if (!CanStep(*this, delta)) return;
  GoToGame(session_->CurrentGame + delta);
}

void AppShell::GoToGame(int64_t game) {
  if (!ShowsGames()) return;
  const int64_t target = std::clamp<int64_t>(game, 1, session_->tables.GameCount);
  if (target == session_->CurrentGame) return;
  session_->CurrentGame = target;
  ScheduleShow();
}

void AppShell::StepToGameWithPlayers(int direction) {
  if (!ShowsGames()) return;
  if (const int64_t g = GameWithPlayers(*this, direction > 0 ? 1 : -1); g != 0) GoToGame(g);
}

void AppShell::AskGameNumber() {
  if (!ShowsGames()) return;
  const int64_t count = session_->tables.GameCount;
  const int maximum = static_cast<int>(std::min<int64_t>(count, std::numeric_limits<int>::max()));
  bool ok = false;
  const int chosen =
      QInputDialog::getInt(window_, QStringLiteral("Go to game"), QStringLiteral("Go to game (1–%1)").arg(maximum),
                           static_cast<int>(session_->CurrentGame), 1, maximum, 1, &ok);
  // The window may have gone, or been restarted, while the dialog was open.
  if (ok && ShowsGames()) GoToGame(chosen);
}

void AppShell::StopAnalysis() {
  if (analysing_) cmdRestart_Click();
}

void AppShell::CopyGame() {
  if (!ShowsGames()) return;
  TallyCurrentGame();
  QApplication::clipboard()->setMimeData(GameMimeData());
}

QMimeData* AppShell::GameMimeData() const {
  const fragtally::GameResults results =
      fragtally::ComputeGameResults(session_->tables, session_->CurrentGame, DecimalSeparator());
  auto* mime = new QMimeData;
  mime->setText(GameText(results, encoding_, DecimalSeparator()));
  mime->setHtml(GameHtml(results, encoding_, session_->logFileName, DecimalSeparator()));
  return mime;
}

void AppShell::CopyPicture() {
  if (!window_) return;
  const QImage picture = window_->grab().toImage();
  auto* mime = new QMimeData;
  mime->setImageData(picture);
  mime->setData(QStringLiteral("image/png"), PngBytes(picture));
  QApplication::clipboard()->setMimeData(mime);
}

void AppShell::ShowKeys() {
  if (!window_) return;
  QString rows;
  for (const Command& command : Commands()) {
    rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                .arg(KeysText(command, QKeySequence::NativeText).toHtmlEscaped(), command.text.toHtmlEscaped());
  }
  rows += QStringLiteral("<tr><td>Mouse wheel</td><td>One game per notch</td></tr>");
  rows += QStringLiteral(
      "<tr><td>Right click</td><td>The menu, with the name encoding, the recent logs "
      "and following the log</td></tr>");
  // Not modal: the window goes on working (and a pass goes on) while the
  // list is open.
  auto* box =
      new QMessageBox(QMessageBox::Information, QStringLiteral("Keys"),
                      QStringLiteral("<table cellspacing=\"2\" cellpadding=\"2\">") + rows + QStringLiteral("</table>"),
                      QMessageBox::Close, window_);
  box->setTextFormat(Qt::RichText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

void AppShell::Quit() {
  if (window_) window_->close();
}

bool AppShell::following() const { return settings_->follow(); }

void AppShell::SetFollow(bool follow) {
  settings_->setFollow(follow);
  UpdateFollowing();
}

QMenu* AppShell::CreateContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("contextMenu"));
  const auto add = [this, menu](const QString& text) {
    const Command* command = CommandNamed(text);
    // The keys are the window's shortcuts already; the menu only names
    // them (after a tab, in its key column), so they never fire twice.
    QAction* action = menu->addAction(command->text + QLatin1Char('\t') + KeysText(*command, QKeySequence::NativeText));
    action->setEnabled(command->acts(*this));
    connect(action, &QAction::triggered, this, [this, command] {
      if (command->acts(*this)) command->run(*this);
    });
    return action;
  };
  add(QStringLiteral("Open a log…"));
  QMenu* recent = menu->addMenu(QStringLiteral("Recent logs"));
  const QStringList logs = settings_->recentLogs();
  for (const QString& path : logs) {
    QAction* action = recent->addAction(QDir::toNativeSeparators(path));
    action->setEnabled(window_ && !analysing_);
    connect(action, &QAction::triggered, this, [this, path] { OpenOrAsk(path); });
  }
  recent->setEnabled(!logs.isEmpty());
  menu->addSeparator();
  for (const char* text : {"Next game", "Previous game", "First game", "Last game", "10 games forward", "10 games back",
                           "Next game with players", "Previous game with players", "Go to game…"}) {
    add(QString::fromUtf8(text));
  }
  menu->addSeparator();
  add(QStringLiteral("Copy the game"));
  add(QStringLiteral("Copy a picture of the window"));
  menu->addSeparator();
  QMenu* encodings = menu->addMenu(QStringLiteral("Name encoding"));
  auto* group = new QActionGroup(encodings);
  for (const NameEncodingInfo& info : NameEncodings()) {
    QAction* action = encodings->addAction(QString::fromUtf8(info.menuText));
    action->setCheckable(true);
    action->setChecked(info.encoding == encoding_);
    group->addAction(action);
    const NameEncoding encoding = info.encoding;
    connect(action, &QAction::triggered, this, [this, encoding] { SetEncoding(encoding); });
  }
  QAction* follow = menu->addAction(QStringLiteral("Follow the log"));
  follow->setCheckable(true);
  follow->setChecked(following());
  connect(follow, &QAction::toggled, this, [this](bool on) { SetFollow(on); });
  menu->addSeparator();
  add(QStringLiteral("Stop the analysis"));
  add(QStringLiteral("Restart"));
  add(QStringLiteral("Keys"));
  add(QStringLiteral("Quit"));
  return menu;
}

void AppShell::ShowMenu(const QPoint& globalPos) {
  if (!window_) return;
  QMenu* menu = CreateContextMenu(window_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // popup, not exec: a menu opened during a pass must not hold the pass in
  // a nested event loop.
  menu->popup(globalPos);
}
