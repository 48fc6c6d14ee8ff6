#include "Fonts.h"

#include <QStringList>

void InstallFontSubstitutions() {
  static const bool installed = [] {
    // Nimbus Sans keeps the tight column captions within a pixel or two of
    // Tahoma; DejaVu Sans Condensed is the next best, plain DejaVu Sans
    // (about 14% wider) only the last resort.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               QStringList{QStringLiteral("Nimbus Sans"), QStringLiteral("Nimbus Sans L"),
                                           QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    return true;
  }();
  (void)installed;
}

QFont TahomaFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("Tahoma"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}
