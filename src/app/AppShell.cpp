#include "AppShell.h"

#include "frmMain.h"

AppShell::AppShell(Settings* settings, QObject* parent)
    : QObject(parent),
      ownSettings_(settings ? nullptr : std::make_unique<Settings>()),
      settings_(settings ? settings : ownSettings_.get()),
      encoding_(settings_->encoding()) {}

AppShell::~AppShell() { delete current_.data(); }

void AppShell::Start() {
  auto* window = new LogWindow(*settings_, encoding_, this);
  current_ = window;
  window->SetOpenedLogHookForTesting(openedLogHook_);
  connect(window, &LogWindow::gameShown, this, &AppShell::gameShown);
  connect(window, &LogWindow::restartRequested, this, &AppShell::Restart);
  connect(window, &LogWindow::restartRequestedToTell, this, &AppShell::RestartToTell);
  connect(window, &LogWindow::dropRequested, this, &AppShell::Drop);
  connect(window, &LogWindow::encodingChosen, this, &AppShell::SetEncoding);
  window->Start();
}

void AppShell::Drop() {
  // The old window's click handler may still be on the stack: it is only
  // hidden here and deleted once control is back in the event loop.
  if (LogWindow* old = current_) {
    lastPassBytes_ = old->BytesRead();
    current_ = nullptr;
    old->Drop();
  }
}

void AppShell::Restart(const QString& thenOpen) {
  Drop();
  Start();
  if (!thenOpen.isEmpty()) current_->OpenLog(thenOpen);
}

void AppShell::RestartToTell(const std::function<void(QWidget*)>& tell) {
  Restart({});
  // The dropped window is only deleted once control is back in the event
  // loop, so the message's own loop cannot take it from under its caller.
  if (current_ && current_->window()) tell(current_->window());
}

int64_t AppShell::bytesReadByLastPass() const {
  // The current window's read, once it has one; before, the last window's.
  if (current_ && !current_->session().LogPath().empty()) return current_->BytesRead();
  return lastPassBytes_;
}

void AppShell::SetEncodingForThisRun(const NameEncoding& encoding) {
  encoding_ = encoding;
  if (current_) current_->SetEncoding(encoding);
}

void AppShell::SetEncoding(const NameEncoding& encoding) {
  settings_->setEncoding(encoding);
  SetEncodingForThisRun(encoding);
}

void AppShell::SetFollow(bool follow) {
  settings_->setFollow(follow);
  if (current_) current_->UpdateFollowing();
}

void AppShell::SetOpenedLogHookForTesting(std::function<void(fragtally::LogFile&)> hook) {
  openedLogHook_ = std::move(hook);
  if (current_) current_->SetOpenedLogHookForTesting(openedLogHook_);
}
