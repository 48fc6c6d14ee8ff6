/*
 * Writes the share of the log read as a percentage that never reaches 100.
 */
#include "ReadProgress.h"

#include <algorithm>

#include "TextHelpers.h"

QString ReadPercent(double fraction) {
  // 0.997 gives 99.7 and is clamped to 99; values below 0 show 0%.
  const double percent = std::clamp(fraction * 100.0, 0.0, 99.0);
  return QString::fromStdString(fragtally::FormatNum(percent, fragtally::NumPattern::TwoDigits)) + QLatin1Char('%');
}
