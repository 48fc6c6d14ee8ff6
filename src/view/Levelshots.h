#pragma once

// Map pictures: <levelshots folder>/<map name>.jpg.

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The picture file for a map, looked up in each folder in turn, or an empty
// text when there is none. A map name comes from the log, so one that could
// reach outside a levelshots folder (a path separator, "..", a NUL) has no
// picture. Map names are written in varying case, so when a folder lacks
// the exact name, a file there whose name differs only in case is taken
// before the next folder is looked at.
QString LevelshotFile(const QStringList& folders, const QString& mapName);

// Decoded map pictures by file, so stepping through games that share a map
// decodes each picture once. Pictures that cannot be decoded are not kept.
class LevelshotCache {
 public:
  // The picture of the file, or a null pixmap when it cannot be decoded.
  QPixmap Load(const QString& file);

 private:
  QHash<QString, QPixmap> pictures_;
};
