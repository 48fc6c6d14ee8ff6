#pragma once

// The window program's command line: fragtally [--encoding NAME] [LOG...].

#include <QString>
#include <QStringList>

#include <optional>

#include "NameEncoding.h"

struct CommandLine {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  // Names in the log for this run only; none: the saved choice.
  std::optional<NameEncoding> encoding;
  // The logs to open at start, one season in the order given; none: the
  // start window waits for a choice.
  QStringList logPaths;
  QString error;  // why the arguments are wrong (UsageError only)
  // Options unknown here that the toolkit takes itself (-platform, -style,
  // ...): whether they are right is known only once it has taken them.
  bool toolkitOptions = false;
};

// args as QCoreApplication::arguments() gives them, the program first.
CommandLine ParseCommandLine(const QStringList& args);

QString UsageLine();
QString HelpText();
// "fragtally 0.8.0.4": the version fragtally-report --version prints too.
QString VersionLine();

// Exit statuses, as fragtally-report has them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
