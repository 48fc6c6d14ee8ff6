#include "AccessibleWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QToolButton>

namespace {

QAccessibleInterface* WindowFactory(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Only the class itself, a direct subclass of QWidget: its bases and
  // Qt's own windows (dialogs, main windows) have their roles already.
  if (!widget || !widget->isWindow() || widget->metaObject()->superClass() != &QWidget::staticMetaObject ||
      className != QLatin1String(widget->metaObject()->className())) {
    return nullptr;
  }
  return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void ReadWindowsAsWindows() {
  static const bool installed = [] {
    QAccessible::installFactory(WindowFactory);
    return true;
  }();
  (void)installed;
}

void NameClearButton(QLineEdit* box) {
  for (QToolButton* button : box->findChildren<QToolButton*>()) {
    if (button->accessibleName().isEmpty()) button->setAccessibleName(QStringLiteral("Clear"));
  }
}
