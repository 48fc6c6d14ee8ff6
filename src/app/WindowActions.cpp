/*
 * Builds one QAction for each command from a single table of names and keys, plus the follow
 * check, a group of exclusive encoding checks and the "Other code page…" entry, all owned by this
 * object. The window's shortcuts, the context menu and the key list all use these same action
 * objects, so a state set once by Update shows in all of them. The table's rows must stay in the
 * order of Id: the constructor files actions by each row's id, but SetReturnOpens and KeysTable
 * read a row by the Id's value. SetReturnOpens trims Open's keys to the first and can restore them
 * from the table.
 */
#include "WindowActions.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

namespace {

// One row of the table: the command, its menu name and its shortcuts. For Open, the first key is
// the one SetReturnOpens keeps.
struct ActionText {
  WindowActions::Id id;
  const char* name;  // UTF-8
  QList<QKeySequence> keys;
};

// Built on the first call and kept, as a function-local static. It is read by position, so row n
// must be the Id whose value is n.
const std::array<ActionText, WindowActions::kCount>& Texts() {
  using Id = WindowActions::Id;
  static const std::array<ActionText, WindowActions::kCount> texts = {{
      {Id::Open,
       "Open a log…",
       {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}},
      {Id::Next, "Next game", {QKeySequence(Qt::Key_Right)}},
      {Id::Previous, "Previous game", {QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Backspace)}},
      {Id::First, "First game", {QKeySequence(Qt::Key_Home)}},
      {Id::Last, "Last game", {QKeySequence(Qt::Key_End)}},
      {Id::Forward10, "10 games forward", {QKeySequence(Qt::Key_PageDown)}},
      {Id::Back10, "10 games back", {QKeySequence(Qt::Key_PageUp)}},
      {Id::NextWithPlayers, "Next game with players", {QKeySequence(Qt::CTRL | Qt::Key_Right)}},
      {Id::PreviousWithPlayers, "Previous game with players", {QKeySequence(Qt::CTRL | Qt::Key_Left)}},
      {Id::GoTo, "Go to game…", {QKeySequence(Qt::CTRL | Qt::Key_G)}},
      {Id::Find, "Find a player…", {QKeySequence(Qt::CTRL | Qt::Key_F)}},
      {Id::FindNext, "Next game with the player", {QKeySequence(Qt::Key_F3)}},
      {Id::FindPrevious, "Previous game with the player", {QKeySequence(Qt::SHIFT | Qt::Key_F3)}},
      {Id::GamesList, "Games list", {QKeySequence(Qt::CTRL | Qt::Key_L)}},
      {Id::Players, "Players", {QKeySequence(Qt::CTRL | Qt::Key_P)}},
      {Id::CopyGame, "Copy the game", {QKeySequence(Qt::CTRL | Qt::Key_C)}},
      {Id::CopyPicture, "Copy a picture of the window", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}},
      {Id::Stop, "Stop the analysis", {QKeySequence(Qt::Key_Escape)}},
      {Id::Restart, "Restart", {QKeySequence(Qt::CTRL | Qt::Key_R)}},
      {Id::Keys, "Keys", {QKeySequence(Qt::Key_F1)}},
      {Id::Quit, "Quit", {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
  }};
  return texts;
}

// Joins the keys' names in the platform's own notation, with commas. For example, Previous gives
// its Left and Backspace keys, and Open gives Ctrl+O and Return, with keypad Enter left out.
QString KeysText(const QList<QKeySequence>& keys) {
  QStringList texts;
  for (const QKeySequence& key : keys) {
    // Enter on the keypad does what Return does; one name for both.
    if (key == QKeySequence(Qt::Key_Enter)) continue;
    texts.append(key.toString(QKeySequence::NativeText));
  }
  return texts.join(QStringLiteral(", "));
}

// A recent log's menu entry: its path; a season's first and last log and
// how many logs it has.
QString RecentText(const QStringList& paths) {
  // For example, the paths /logs/a.log, /logs/b.log and /logs/c.log give "/logs/a.log … c.log (3
  // logs)": the whole first path, then only the last log's file name.
  if (paths.size() == 1) return QDir::toNativeSeparators(paths.first());
  return QStringLiteral("%1 … %2 (%3 logs)")
      .arg(QDir::toNativeSeparators(paths.first()), QFileInfo(paths.last()).fileName())
      .arg(paths.size());
}

}  // namespace

// Each action is a child of this object. With WindowShortcut, an action's keys act while the
// window it was added to is the active one.
WindowActions::WindowActions(QObject* parent) : QObject(parent) {
  for (const ActionText& text : Texts()) {
    // The menu shows the text after the tab in its key column, so every key
    // is named there, not only the first shortcut.
    auto* action = new QAction(QString::fromUtf8(text.name) + QLatin1Char('\t') + KeysText(text.keys), this);
    action->setShortcuts(text.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    actions_[static_cast<size_t>(text.id)] = action;
  }
  // follow_ is not in actions_, so AddTo, Update's enabling loop and KeysTable leave it out. It is
  // reached only through the menu.
  follow_ = new QAction(QStringLiteral("Follow the log"), this);
  follow_->setCheckable(true);
  encodingGroup_ = new QActionGroup(this);
  // One checkable entry per NameEncodings() entry, with the encoding's name as its data. Update
  // and WindowCommands match an entry to an encoding by that name. The group is exclusive, so
  // checking one entry unchecks the rest.
  for (const NameEncoding& encoding : NameEncodings()) {
    QAction* action = encodingGroup_->addAction(encoding.menuText());
    action->setCheckable(true);
    action->setData(encoding.name());
    encodings_.append(action);
  }
  // The extra entry is in the same group, so checking it clears the listed ones. Its text and data
  // stay empty until Update gives it an encoding the menu does not offer.
  otherEncoding_ = encodingGroup_->addAction(QString());
  otherEncoding_->setCheckable(true);
  // Neither checkable nor in the group: triggering it opens a dialog instead of choosing an
  // encoding.
  chooseEncoding_ = new QAction(QStringLiteral("Other code page…"), this);
}

// Adds every command action, so all their keys act on window. The follow and encoding actions
// carry no keys and are not added.
void WindowActions::AddTo(QWidget* window) const {
  for (QAction* action : actions_) window->addAction(action);
}

void WindowActions::AddTo(QWidget* window, std::initializer_list<Id> ids) const {
  for (Id id : ids) window->addAction(action(id));
}

// Starts from the table each time, so the full list can come back after it was trimmed. When opens
// is false, only the first key (Ctrl+O) is kept. The keys are set only when they differ, because
// this runs on every WindowCommands::Update.
void WindowActions::SetReturnOpens(bool opens) {
  QList<QKeySequence> keys = Texts()[static_cast<size_t>(Id::Open)].keys;
  if (!opens) keys = {keys.first()};
  if (action(Id::Open)->shortcuts() != keys) action(Id::Open)->setShortcuts(keys);
}

// acts is asked once per Id, in enum order. WindowCommands connects follow's toggled signal to
// followChosen, and setChecked emits toggled, so the signal blockers stop a refresh from being
// taken as the user's choice.
void WindowActions::Update(const std::function<bool(Id)>& acts, bool following, const NameEncoding& encoding) {
  for (int i = 0; i < kCount; ++i) actions_[static_cast<size_t>(i)]->setEnabled(acts(static_cast<Id>(i)));
  {
    // Setting the check is the state, not the user's choice.
    const QSignalBlocker blocker(follow_);
    follow_->setChecked(following);
  }
  for (QAction* action : encodings_) {
    const QSignalBlocker blocker(action);
    action->setChecked(action->data().toString() == encoding.name());
  }
  // For an encoding outside the menu, the extra entry takes its text, name and check. Otherwise
  // the entry is blanked and unchecked, and CreateMenu leaves it out.
  const QSignalBlocker blocker(otherEncoding_);
  const bool other = !encoding.offeredByMenu();
  otherEncoding_->setText(other ? encoding.menuText() : QString());
  otherEncoding_->setData(other ? encoding.name() : QString());
  otherEncoding_->setChecked(other);
}

// Builds a new menu on each call, holding the shared actions themselves, so their enabled and
// checked states are the ones Update last set. Each entry's lambda holds its own copies of open
// and paths, and the connection ends with the menu.
QMenu* WindowActions::CreateMenu(QWidget* parent, const QList<QStringList>& recentLogs, bool openRecent,
                                 const std::function<void(const QStringList&)>& open) const {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("contextMenu"));
  menu->addAction(action(Id::Open));
  QMenu* recent = menu->addMenu(QStringLiteral("Recent logs"));
  for (const QStringList& paths : recentLogs) {
    QAction* entry = recent->addAction(RecentText(paths));
    entry->setEnabled(openRecent);
    connect(entry, &QAction::triggered, menu, [open, paths] { open(paths); });
  }
  // An empty recent list leaves the submenu shown but greyed out.
  recent->setEnabled(!recentLogs.isEmpty());
  menu->addSeparator();
  for (Id id : {Id::Next, Id::Previous, Id::First, Id::Last, Id::Forward10, Id::Back10, Id::NextWithPlayers,
                Id::PreviousWithPlayers, Id::GoTo}) {
    menu->addAction(action(id));
  }
  menu->addSeparator();
  for (Id id : {Id::Find, Id::FindNext, Id::FindPrevious, Id::GamesList, Id::Players}) menu->addAction(action(id));
  menu->addSeparator();
  menu->addAction(action(Id::CopyGame));
  menu->addAction(action(Id::CopyPicture));
  menu->addSeparator();
  QMenu* encodings = menu->addMenu(QStringLiteral("Name encoding"));
  encodings->addActions(encodings_);
  // Shown only while Update has checked it, that is, while the chosen code page is not one of the
  // menu's own.
  if (otherEncoding_->isChecked()) encodings->addAction(otherEncoding_);
  encodings->addAction(chooseEncoding_);
  menu->addAction(follow_);
  menu->addSeparator();
  for (Id id : {Id::Stop, Id::Restart, Id::Keys, Id::Quit}) menu->addAction(action(id));
  return menu;
}

// Keys come from the table, not from the current shortcuts, so Open lists Return even while
// SetReturnOpens has removed it; the added note says where Return works. Both cells are
// HTML-escaped because they go into rich text. The last two rows describe input that WindowInput
// handles, outside these actions.
QString WindowActions::KeysTable() const {
  QString rows;
  for (int i = 0; i < kCount; ++i) {
    const QAction* a = actions_[static_cast<size_t>(i)];
    rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                .arg(KeysText(Texts()[static_cast<size_t>(i)].keys).toHtmlEscaped(),
                     (Name(a) +
                      (i == static_cast<int>(Id::Open) ? QStringLiteral(" (Return: in the start window)") : QString()))
                         .toHtmlEscaped());
  }
  rows += QStringLiteral("<tr><td>Mouse wheel</td><td>One game per notch</td></tr>");
  rows += QStringLiteral(
      "<tr><td>Right click</td><td>The menu, with the name encoding, the recent logs "
      "and following the log</td></tr>");
  return QStringLiteral("<table cellspacing=\"2\" cellpadding=\"2\">") + rows + QStringLiteral("</table>");
}

// Keeps the text before the first tab: "Next game\tRight" gives "Next game". A text without a tab
// comes back whole.
QString WindowActions::Name(const QAction* action) { return action->text().section(QLatin1Char('\t'), 0, 0); }
