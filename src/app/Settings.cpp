/*
 * Stores the program's choices in a QSettings: recent logs, the last game shown in each, the last
 * folder, following, the name encoding, and window geometry and columns. Recent entries are lists
 * of paths, most recent first, without duplicates, capped at kRecentLogs. The last-game places are
 * pruned to the recent entries each time one is written.
 */
#include "Settings.h"

namespace {

const QString kEncoding = QStringLiteral("names/encoding");
const QString kRecent = QStringLiteral("logs/recent");
const QString kLastFolder = QStringLiteral("logs/lastFolder");
const QString kFollow = QStringLiteral("logs/follow");
const QString kPlaces = QStringLiteral("logs/places");

// An entry's key among the places: its paths, which hold no line feed.
QString PlaceKey(const QStringList& paths) { return paths.join(QLatin1Char('\n')); }

}  // namespace

// The user's native settings store, under "fragtally".
Settings::Settings()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("fragtally"),
                                            QStringLiteral("fragtally"))) {}

// Keeps every value in the given INI file instead of the native store.
Settings::Settings(const QString& file) : settings_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

NameEncoding Settings::encoding() const {
  // A name this system's iconv does not know (a hand edit, settings from
  // another machine) falls back to the default rather than failing.
  return NameEncodingFromName(settings_->value(kEncoding).toString()).value_or(NameEncoding::Windows1250);
}

void Settings::setEncoding(const NameEncoding& encoding) { settings_->setValue(kEncoding, encoding.name()); }

QList<QStringList> Settings::recentLogs() const {
  // Each entry a list of paths; a plain path (as earlier versions saved
  // every entry) is a list of one.
  QList<QStringList> logs;
  // A missing key gives an empty list, hence no recent logs.
  for (const QVariant& entry : settings_->value(kRecent).toList()) {
    // An entry saved as a plain string becomes a list of one path.
    QStringList paths = entry.toStringList();
    paths.removeAll(QString());
    if (paths.isEmpty() || logs.contains(paths)) continue;
    logs.append(paths);
    if (logs.size() == kRecentLogs) break;
  }
  return logs;
}

// Moves an entry to the front: [A, B, C] plus B becomes [B, A, C].
void Settings::addRecentLog(const QStringList& paths) {
  QList<QStringList> logs = recentLogs();
  logs.removeAll(paths);
  logs.prepend(paths);
  while (logs.size() > kRecentLogs) logs.removeLast();
  QVariantList entries;
  // One log is saved as a plain path, which earlier versions read too.
  for (const QStringList& entry : logs) entries.append(entry.size() == 1 ? QVariant(entry.first()) : QVariant(entry));
  settings_->setValue(kRecent, entries);
}

qint64 Settings::lastGame(const QStringList& paths) const {
  // A missing entry reads as 0.
  return settings_->value(kPlaces).toMap().value(PlaceKey(paths)).toLongLong();
}

void Settings::setLastGame(const QStringList& paths, qint64 game) {
  const QVariantMap old = settings_->value(kPlaces).toMap();
  const QString key = PlaceKey(paths);
  // Nothing is written when the value is unchanged; saving 0 for a log with no entry also returns
  // here.
  if (old.value(key).toLongLong() == game) return;
  QVariantMap places;
  // Keeps only the places of recent logs, so a log dropped from the list loses its place.
  for (const QStringList& entry : recentLogs()) {
    if (const QString k = PlaceKey(entry); old.contains(k)) places.insert(k, old.value(k));
  }
  // Added even when paths is not among the recent logs.
  places.insert(key, game);
  settings_->setValue(kPlaces, places);
}

QString Settings::lastFolder() const { return settings_->value(kLastFolder).toString(); }

void Settings::setLastFolder(const QString& folder) { settings_->setValue(kLastFolder, folder); }

// Following defaults to true when never set.
bool Settings::follow() const { return settings_->value(kFollow, true).toBool(); }

void Settings::setFollow(bool follow) { settings_->setValue(kFollow, follow); }

// Empty when never saved.
QByteArray Settings::windowGeometry(const QString& window) const {
  return settings_->value(window + QStringLiteral("/geometry")).toByteArray();
}

void Settings::setWindowGeometry(const QString& window, const QByteArray& geometry) {
  settings_->setValue(window + QStringLiteral("/geometry"), geometry);
}

QByteArray Settings::columns(const QString& window) const {
  return settings_->value(window + QStringLiteral("/columns")).toByteArray();
}

void Settings::setColumns(const QString& window, const QByteArray& state) {
  settings_->setValue(window + QStringLiteral("/columns"), state);
}

int Settings::minimumPlayMinutes(int byDefault) const {
  bool ok = false;
  const int minutes = settings_->value(QStringLiteral("playersWindow/minimumPlayMinutes")).toInt(&ok);
  // A missing, non-numeric or negative value gives byDefault.
  return ok && minutes >= 0 ? minutes : byDefault;
}

void Settings::setMinimumPlayMinutes(int minutes) {
  // Shares the "playersWindow" group with the window's geometry and columns.
  settings_->setValue(QStringLiteral("playersWindow/minimumPlayMinutes"), minutes);
}
