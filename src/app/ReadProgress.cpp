#include "ReadProgress.h"

#include <algorithm>

#include "TextHelpers.h"

QString ReadProgress::Percent(int64_t position) const {
  const double share = size_ > 0 ? static_cast<double>(position) / static_cast<double>(size_) * 100.0 : 0.0;
  const double percent = std::clamp(share, 0.0, 99.0);
  return QString::fromStdString(fragtally::FormatNum(percent, fragtally::NumPattern::TwoDigits)) + QLatin1Char('%');
}
