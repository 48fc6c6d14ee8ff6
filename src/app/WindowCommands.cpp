/*
 * Connects each WindowActions action to Run, and turns the follow and encoding checks into the
 * followChosen and encodingChosen signals for the window. Acts holds, for each command, the
 * condition on the target under which it may run. Run checks that condition again before it calls
 * the target or a WindowDialogs function. Update is where the window refreshes the actions: it
 * keeps the encoding for the code-page dialog, sets whether Return opens a log, then enables each
 * action as Acts says.
 */
#include "WindowCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include "Session.h"
#include "WindowDialogs.h"

WindowCommands::WindowCommands(CommandTarget& target, QObject* parent) : QObject(parent), target_(target) {
  for (int i = 0; i < WindowActions::kCount; ++i) {
    const auto id = static_cast<WindowActions::Id>(i);
    // Each lambda captures its Id by value, so the same Run handles every command.
    connect(actions_.action(id), &QAction::triggered, this, [this, id] { Run(id); });
  }
  connect(actions_.follow(), &QAction::toggled, this, &WindowCommands::followChosen);
  // The listed encodings and the extra entry share one handler, which reads the encoding's name
  // from the entry's data. When NameEncodingFromName finds no encoding for that name, nothing is
  // emitted.
  QList<QAction*> encodings = actions_.encodings();
  encodings.append(actions_.otherEncoding());
  for (QAction* action : encodings) {
    connect(action, &QAction::triggered, this, [this, action] {
      if (const auto encoding = NameEncodingFromName(action->data().toString())) emit encodingChosen(*encoding);
    });
  }
  connect(actions_.chooseEncoding(), &QAction::triggered, this, &WindowCommands::ChooseEncoding);
}

// The dialog starts at the current encoding only when that encoding is not offered by the menu. A
// cancelled or blank answer ends here, with no message.
void WindowCommands::ChooseEncoding() {
  QWidget* window = target_.commandWindow();
  if (!window) return;
  const std::optional<QString> name =
      AskCodePage(window, OtherCodePages(), encoding_.offeredByMenu() ? QString() : encoding_.name());
  if (!name || name->trimmed().isEmpty()) return;
  QString why;
  // why receives the reason that ShowUnknownEncoding shows if no encoding is found.
  const std::optional<NameEncoding> chosen = NameEncodingFromName(*name, &why);
  // The window may have gone while the dialog was open.
  if (!target_.commandWindow()) return;
  if (!chosen) {
    ShowUnknownEncoding(target_.commandWindow(), why);
    return;
  }
  emit encodingChosen(*chosen);
}

// The moving commands need a shown game and the session's word that a move that way exists. Last
// and Forward10 act whenever one step forward is possible, and the players searches treat a game
// number of 0 as "none".
bool WindowCommands::Acts(WindowActions::Id id) const {
  using Id = WindowActions::Id;
  const bool shows = target_.ShowsGames();
  switch (id) {
    case Id::Open:
      // While a log is shown too, which then asks first (the keys are
      // Ctrl+O only there: see Update).
      return target_.commandWindow() != nullptr && !target_.analysing();
    case Id::Next:
    case Id::Last:
    case Id::Forward10:
      return shows && target_.session().CanStep(1);
    case Id::Previous:
    case Id::First:
    case Id::Back10:
      return shows && target_.session().CanStep(-1);
    case Id::NextWithPlayers:
      return shows && target_.session().GameWithPlayers(1) != 0;
    case Id::PreviousWithPlayers:
      return shows && target_.session().GameWithPlayers(-1) != 0;
    case Id::GoTo:
    case Id::CopyGame:
    case Id::Find:
    case Id::GamesList:
    case Id::Players:
      return shows;
    case Id::FindNext:
    case Id::FindPrevious:
      return shows && target_.CanFindAgain();
    case Id::CopyPicture:
    case Id::Quit:
      return target_.commandWindow() != nullptr;
    // Stop acts only during an analysis; Restart acts as the target's CanRestart says. Run sends
    // both to the same target call.
    case Id::Stop:
      return target_.analysing();
    case Id::Restart:
      return target_.CanRestart();
    case Id::Keys:
      return true;
  }
  return false;
}

// Runs only if Acts still allows the command. window and session are read once, before the command
// runs.
void WindowCommands::Run(WindowActions::Id id) {
  if (!Acts(id)) return;
  QWidget* window = target_.commandWindow();
  const Session& session = target_.session();
  using Id = WindowActions::Id;
  switch (id) {
    case Id::Open:
      target_.CmdOpenFile_Click();
      break;
    case Id::Next:
      target_.StepGames(1);
      break;
    case Id::Previous:
      target_.StepGames(-1);
      break;
    case Id::First:
      target_.GoToGame(1);
      break;
    case Id::Last:
      // Goes to the last game by its number: with 250 games, this is GoToGame(250).
      target_.GoToGame(session.GameCount());
      break;
    case Id::Forward10:
      target_.StepGames(10);
      break;
    case Id::Back10:
      target_.StepGames(-10);
      break;
    case Id::NextWithPlayers:
      target_.GoToGame(session.GameWithPlayers(1));
      break;
    case Id::PreviousWithPlayers:
      target_.GoToGame(session.GameWithPlayers(-1));
      break;
    case Id::GoTo:
      // The window may have gone, or been restarted, while the dialog was open.
      if (const auto chosen = AskGameNumber(window, session.GameCount(), session.CurrentGame());
          chosen && target_.ShowsGames()) {
        target_.GoToGame(*chosen);
      }
      break;
    case Id::Find:
      target_.FindPlayer();
      break;
    case Id::FindNext:
      target_.FindPlayerAgain(1);
      break;
    case Id::FindPrevious:
      target_.FindPlayerAgain(-1);
      break;
    case Id::GamesList:
      target_.ShowGamesList();
      break;
    case Id::Players:
      target_.ShowPlayers();
      break;
    case Id::CopyGame:
      // The clipboard takes ownership of the mime data it is given.
      QApplication::clipboard()->setMimeData(target_.GameMimeData());
      break;
    case Id::CopyPicture:
      QApplication::clipboard()->setMimeData(WindowPicture(window));
      break;
    case Id::Stop:
    case Id::Restart:
      target_.cmdRestart_Click();
      break;
    case Id::Keys:
      ShowKeyList(window, actions_);
      break;
    case Id::Quit:
      // Closing the window sends the same close event a click on its close button would.
      window->close();
      break;
  }
}

// The encoding is kept so that a later "Other code page…" dialog can start from it.
void WindowCommands::Update(bool following, const NameEncoding& encoding) {
  encoding_ = encoding;
  // Return opens a log only where the Open LOG button would: once a log is
  // shown, Return is no command, and an Enter on a control stays its own.
  actions_.SetReturnOpens(target_.CanOpen());
  actions_.Update([this](WindowActions::Id id) { return Acts(id); }, following, encoding);
}
