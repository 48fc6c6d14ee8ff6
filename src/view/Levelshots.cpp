#include "Levelshots.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString FileIn(const QString& folder, const QString& wanted) {
  const QFileInfo exact(folder + QLatin1Char('/') + wanted);
  if (exact.isFile()) return exact.filePath();

  const QDir dir(folder);
  const QStringList files = dir.entryList(QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name);
  for (const QString& name : files) {
    if (name.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(name);
  }
  return {};
}

}  // namespace

QString LevelshotFile(const QStringList& folders, const QString& mapName) {
  if (mapName.isEmpty() || mapName.contains(QLatin1Char('/')) || mapName.contains(QLatin1Char('\\')) ||
      mapName.contains(QLatin1String("..")) || mapName.contains(QChar(u'\0'))) {
    return {};
  }
  const QString wanted = mapName + QStringLiteral(".jpg");
  for (const QString& folder : folders) {
    if (QString file = FileIn(folder, wanted); !file.isEmpty()) return file;
  }
  return {};
}

QPixmap LevelshotCache::Load(const QString& file) {
  if (auto it = pictures_.constFind(file); it != pictures_.constEnd()) return *it;
  QPixmap picture;
  if (!picture.load(file)) return {};
  pictures_.insert(file, picture);
  return picture;
}
