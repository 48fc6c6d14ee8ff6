// Fragtally: opens one server log at a time and shows its games.

#include <QApplication>
#include <QIcon>

#include "AppShell.h"
#include "Fonts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fragtally"));
  InstallFontSubstitutions();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/fragtally/star.png")));
  AppShell shell;
  shell.Start();
  return QApplication::exec();
}
