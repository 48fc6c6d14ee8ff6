// Fragtally: opens server logs (one log, or a season of several) and shows
// their games.
//   fragtally [--encoding NAME] [LOG...]

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>

#include "AppShell.h"
#include "CommandLine.h"
#include "FileNames.h"
#include "Fonts.h"

namespace {

QStringList Arguments(int argc, char** argv) {
  QStringList args;
  // A log's name may hold bytes that are not UTF-8; they are kept.
  for (int i = 0; i < argc; ++i) args.append(FileNameFromBytes(QByteArray(argv[i])));
  return args;
}

void Print(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version are answered before the window system is touched, so
  // they work without a display.
  CommandLine command = ParseCommandLine(Arguments(argc, argv));
  const auto usageError = [&command] {
    Print(stderr, QStringLiteral("fragtally: ") + command.error + QLatin1Char('\n') + UsageLine());
    return kExitUsage;
  };
  switch (command.action) {
    case CommandLine::Action::Help:
      Print(stdout, HelpText());
      return kExitOk;
    case CommandLine::Action::Version:
      Print(stdout, VersionLine());
      return kExitOk;
    case CommandLine::Action::UsageError:
      if (!command.toolkitOptions) return usageError();
      break;
    case CommandLine::Action::Run:
      break;
  }

  QApplication app(argc, argv);
  if (command.action == CommandLine::Action::UsageError) {
    // The toolkit has taken its own options out of the arguments now
    // (out of argv too, whose bytes a log's name keeps).
    command = ParseCommandLine(Arguments(argc, argv));
    if (command.action != CommandLine::Action::Run) return usageError();
  }
  QApplication::setApplicationName(QStringLiteral("fragtally"));
  QGuiApplication::setDesktopFileName(QStringLiteral("fragtally"));
  InstallFontSubstitutions();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/fragtally/star.png")));
  AppShell shell;
  if (command.encoding) shell.SetEncodingForThisRun(*command.encoding);
  shell.Start();
  if (!command.logPaths.isEmpty()) {
    // Once the window is up, as if the logs had been chosen in the dialog,
    // but in the order given.
    QTimer::singleShot(0, &shell, [&shell, paths = command.logPaths] { shell.OpenLogs(paths); });
  }
  return QApplication::exec();
}
