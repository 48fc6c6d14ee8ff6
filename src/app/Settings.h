#pragma once

// What the window keeps between runs, in QSettings (on Linux
// ~/.config/fragtally/fragtally.conf): the name encoding, the recent logs,
// the folder of the last log opened and whether a log is followed.

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

#include "NameEncoding.h"

class Settings {
 public:
  static constexpr int kRecentLogs = 8;

  Settings();
  // Tests: settings in a file of their own.
  explicit Settings(const QString& file);

  NameEncoding encoding() const;
  void setEncoding(const NameEncoding& encoding);

  // Newest first, at most kRecentLogs, no path twice.
  QStringList recentLogs() const;
  void addRecentLog(const QString& path);

  // Empty until a log has been opened.
  QString lastFolder() const;
  void setLastFolder(const QString& folder);

  bool follow() const;
  void setFollow(bool follow);

 private:
  std::unique_ptr<QSettings> settings_;
};
