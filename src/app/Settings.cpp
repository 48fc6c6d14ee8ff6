#include "Settings.h"

namespace {

const QString kEncoding = QStringLiteral("names/encoding");
const QString kRecent = QStringLiteral("logs/recent");
const QString kLastFolder = QStringLiteral("logs/lastFolder");
const QString kFollow = QStringLiteral("logs/follow");

}  // namespace

Settings::Settings()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("fragtally"),
                                            QStringLiteral("fragtally"))) {}

Settings::Settings(const QString& file) : settings_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

NameEncoding Settings::encoding() const {
  // A name this system's iconv does not know (a hand edit, settings from
  // another machine) falls back to the default rather than failing.
  return NameEncodingFromName(settings_->value(kEncoding).toString()).value_or(NameEncoding::Windows1250);
}

void Settings::setEncoding(const NameEncoding& encoding) { settings_->setValue(kEncoding, encoding.name()); }

QStringList Settings::recentLogs() const {
  QStringList logs = settings_->value(kRecent).toStringList();
  logs.removeAll(QString());
  logs.removeDuplicates();
  while (logs.size() > kRecentLogs) logs.removeLast();
  return logs;
}

void Settings::addRecentLog(const QString& path) {
  QStringList logs = recentLogs();
  logs.removeAll(path);
  logs.prepend(path);
  while (logs.size() > kRecentLogs) logs.removeLast();
  settings_->setValue(kRecent, logs);
}

QString Settings::lastFolder() const { return settings_->value(kLastFolder).toString(); }

void Settings::setLastFolder(const QString& folder) { settings_->setValue(kLastFolder, folder); }

bool Settings::follow() const { return settings_->value(kFollow, true).toBool(); }

void Settings::setFollow(bool follow) { settings_->setValue(kFollow, follow); }
