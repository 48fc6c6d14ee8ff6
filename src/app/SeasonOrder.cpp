#include "SeasonOrder.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <tuple>

namespace {

struct SortKey {
  QString base;    // the name without its rotation number and ".gz"
  qint64 age = 0;  // the rotation number; -1 for the current log, the newest
  QString name;    // the whole path, for names otherwise equal
};

SortKey KeyOf(const QString& path) {
  static const QRegularExpression rotated(QStringLiteral("^(.*?)(?:\\.(\\d{1,3}))?(?:\\.gz)?$"));
  const QString fileName = QFileInfo(path).fileName();
  const QRegularExpressionMatch match = rotated.match(fileName);
  SortKey key;
  key.base = QFileInfo(path).path() + QLatin1Char('/') + match.captured(1);
  key.age = match.captured(2).isEmpty() ? -1 : match.captured(2).toLongLong();
  key.name = path;
  return key;
}

}  // namespace

QStringList SeasonOrder(QStringList paths) {
  paths.removeDuplicates();
  std::vector<SortKey> keys;
  keys.reserve(static_cast<size_t>(paths.size()));
  for (const QString& path : paths) keys.push_back(KeyOf(path));
  std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    // Within a set the older (higher number) comes first.
    return std::tie(a.base, b.age, a.name) < std::tie(b.base, a.age, b.name);
  });
  QStringList ordered;
  for (const SortKey& key : keys) ordered.append(key.name);
  return ordered;
}
