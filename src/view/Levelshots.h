#pragma once

// Map pictures: <levelshots folder>/<map name>.jpg.

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The picture file for a map, looked up in each folder in turn by the rule
// fragtally-report's site shares (FindLevelshot), or an empty text when
// there is none.
QString LevelshotFile(const QStringList& folders, const QString& mapName);

// The levelshots folders the window looks in, by the rule the site shares
// (fragtally::LevelshotFolders): in the user's data folder, as Qt's
// standard paths give it, then in the program's folder.
QStringList LevelshotFolders(const QString& userDataFolder, const QString& programFolder);

// Decoded map pictures by file, so stepping through games that share a map
// decodes each picture once. Pictures that cannot be decoded are not kept.
class LevelshotCache {
 public:
  // The picture of the file, or a null pixmap when it cannot be decoded.
  QPixmap Load(const QString& file);

 private:
  QHash<QString, QPixmap> pictures_;
};
