/*
 * Converts between Qt strings and the core's std::filesystem paths for the levelshot lookups, both
 * ways through Qt's file-name encoding, and caches decoded pictures by file.
 */
#include "Levelshots.h"

#include <QFile>

#include <filesystem>
#include <vector>

#include "LevelshotFinder.h"

QString LevelshotFile(const QStringList& folders, const QString& mapName) {
  std::vector<std::filesystem::path> paths;
  paths.reserve(static_cast<size_t>(folders.size()));
  // encodeName gives the local 8-bit bytes the file system uses, so folder names outside ASCII
  // reach the core intact.
  for (const QString& folder : folders) paths.emplace_back(QFile::encodeName(folder).toStdString());
  const std::optional<std::filesystem::path> file = fragtally::FindLevelshot(paths, mapName.toStdString());
  return file ? QFile::decodeName(QByteArray::fromStdString(file->string())) : QString();
}

QStringList LevelshotFolders(const QString& userDataFolder, const QString& programFolder) {
  QStringList found;
  for (const std::filesystem::path& folder : fragtally::LevelshotFolders(
           QFile::encodeName(userDataFolder).toStdString(), QFile::encodeName(programFolder).toStdString())) {
    found.append(QFile::decodeName(QByteArray::fromStdString(folder.string())));
  }
  return found;
}

QPixmap LevelshotCache::Load(const QString& file) {
  if (auto it = pictures_.constFind(file); it != pictures_.constEnd()) return *it;
  QPixmap picture;
  // A failed load returns a null pixmap and stores nothing, so an undecodable file is read and
  // tried again on every call.
  if (!picture.load(file)) return {};
  pictures_.insert(file, picture);
  return picture;
}
