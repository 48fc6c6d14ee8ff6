#pragma once

// Map pictures: <program folder>/levelshots/<map name>.jpg.

#include <QHash>
#include <QPixmap>
#include <QString>

// The picture file for a map, or an empty text when there is none. A map
// name comes from the log, so one that could reach outside the levelshots
// folder (a path separator, "..", a NUL) has no picture. Map names are
// written in varying case, so when the exact name is missing a file whose
// name differs only in case is taken.
QString LevelshotFile(const QString& appPath, const QString& mapName);

// Decoded map pictures by file, so stepping through games that share a map
// decodes each picture once. Pictures that cannot be decoded are not kept.
class LevelshotCache {
 public:
  // The picture of the file, or a null pixmap when it cannot be decoded.
  QPixmap Load(const QString& file);

 private:
  QHash<QString, QPixmap> pictures_;
};
