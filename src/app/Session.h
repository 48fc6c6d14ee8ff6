#pragma once

// The log (or the season of several logs) a main window shows: the core's
// session over it (reading, following the last log, late tallies), where the
// user is in its games, and the state that used to live beside the tables.
// Games are numbered on across the logs of a season, 1..GameCount(). A restart drops the session with its
// window and starts a fresh one; work deferred for a session (its reading
// steps, messages) takes it as its context object, so it goes with it.
//
// Invariants: CurrentGame() is 0 until a log has games, and from then on
// within 1..GameCount(); the count only grows while the log is followed.
// The log is set once, by Open.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "GameResults.h"
#include "GameTables.h"
#include "LogSession.h"

class Session : public QObject {
  Q_OBJECT

 public:
  Session(std::string appPath, std::string versionText, QObject* parent = nullptr);
  ~Session() override;

  // Opens the logs at paths, one season in this order, for a window (kills
  // tallied late, the last log followed as given); nothing is read yet.
  // False with the reason when one cannot be, path naming which.
  bool Open(const QStringList& paths, bool follow, QStringList levelshotFolders, QString& reason, QString& path);
  // Null until a log was opened.
  fragtally::LogSession* log() const { return log_.get(); }

  // Where game g is: its log's tables and its number there.
  fragtally::GameLocation Locate(int64_t g) const;
  // The tables of the current game's log.
  const fragtally::GameTables& tables() const { return *Locate(current_).tables; }
  const fragtally::Game& GameAt(int64_t g) const;
  int64_t GameCount() const { return log_ ? log_->GameCount() : 0; }

  // The game shown, 1..GameCount once a log has been read; 0 before.
  int64_t CurrentGame() const { return current_; }
  // Moves to game g, kept within 1..GameCount; false when there is no game
  // or the place does not change.
  bool SetCurrentGame(int64_t g);
  bool HasGames() const { return current_ >= 1; }
  // Whether a game lies delta games away in that direction.
  bool CanStep(int64_t delta) const { return HasGames() && (delta > 0 ? current_ < GameCount() : current_ > 1); }
  // The nearest game from the current one in direction (+1 or -1) that has
  // players, or 0.
  int64_t GameWithPlayers(int direction) const;
  // Game g is still being played: the last game of a followed log, with no
  // closing line yet.
  bool InProgress(int64_t g) const;

  // Tallies the kills of game g if they wait; false when they cannot be
  // counted (its bytes changed after the first read).
  bool TallyGame(int64_t g) { return !log_ || log_->Tally(g); }
  int64_t WaitingTallies() const { return log_ ? log_->WaitingTallies() : 0; }
  // Whether the user has been told that a game's kills could not be
  // counted; true once, from the first call.
  bool TellUntalliedOnce() { return !std::exchange(toldUntallied_, true); }
  bool toldUntallied() const { return toldUntallied_; }
  // How much of the log the first read read, so far or in all.
  int64_t BytesRead() const;

  // The last log as it was chosen (the one followed); empty until then.
  const std::string& LogPath() const { return logPath_; }
  // Every log, in season order.
  const QStringList& LogPaths() const { return logPaths_; }
  // The program's folder, without a trailing separator.
  const std::string& AppPath() const { return appPath_; }
  // "0.84" for version 0.8.0.4: major "." minor and the revision run together.
  const std::string& VersionText() const { return versionText_; }
  // The file name of the current game's log when it was opened: renaming
  // the file later does not change what the window calls it.
  const QString& logFileName() const { return LogFileNameOf(current_); }
  const QString& LogFileNameOf(int64_t g) const;
  const QString& LogFileNameAt(size_t log) const;
  // The levelshots folders found when the log was opened, looked in in
  // this order.
  const QStringList& levelshotFolders() const { return levelshotFolders_; }

 private:
  std::unique_ptr<fragtally::LogSession> log_;
  int64_t current_ = 0;
  int64_t logSize_ = 0;
  std::string logPath_;
  std::string appPath_;
  std::string versionText_;
  QStringList logPaths_;
  QStringList logFileNames_;
  QStringList levelshotFolders_;
  bool toldUntallied_ = false;
};
