#pragma once

// What the window keeps between runs, in QSettings (on Linux
// ~/.config/fragtally/fragtally.conf): the name encoding, the recent logs,
// the folder of the last log opened, whether a log is followed, and where
// the season's windows were.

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

  // Newest first, at most kRecentLogs, no entry twice. An entry is the
  // logs opened together: one log, or a season's logs in season order.
  QList<QStringList> recentLogs() const;
  void addRecentLog(const QStringList& paths);
  // The game last shown of a recent entry, so it opens there again; 0 when
  // none is known. Kept for the recent entries only.
  qint64 lastGame(const QStringList& paths) const;
  void setLastGame(const QStringList& paths, qint64 game);

  // Empty until a log has been opened.
  QString lastFolder() const;
  void setLastFolder(const QString& folder);

  bool follow() const;
  void setFollow(bool follow);

  // A window's size and place and its table's columns, under its name:
  // what QWidget::saveGeometry and QHeaderView::saveState give.
  QByteArray windowGeometry(const QString& window) const;
  void setWindowGeometry(const QString& window, const QByteArray& geometry);
  QByteArray columns(const QString& window) const;
  void setColumns(const QString& window, const QByteArray& state);

  // The players window's minimum play time for its rate columns.
  int minimumPlayMinutes(int byDefault) const;
  void setMinimumPlayMinutes(int minutes);

 private:
  std::unique_ptr<QSettings> settings_;
};
