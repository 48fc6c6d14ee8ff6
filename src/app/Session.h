#pragma once

// The one log a main window shows: its tables, where the user is in them,
// and the state that used to live beside the tables. A restart drops the
// session with its window and starts a fresh one; work deferred for a
// session (tallies, messages) takes it as its context object, so it goes
// with it.
//
// Invariants: CurrentGame() is 0 until a log has games, and from then on
// within 1..GameCount(); the count only grows while the log is followed.
// LogPath() is set once, when a log is opened.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "GameTables.h"
#include "LateTallies.h"
#include "LogAnalyzer.h"
#include "LogFile.h"

class Session : public QObject {
  Q_OBJECT

 public:
  Session(std::string appPath, std::string versionText, QObject* parent = nullptr);
  ~Session() override;

  const fragtally::GameTables& tables() const { return tables_; }
  int64_t GameCount() const { return tables_.GameCount; }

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

  // The log as it was chosen; empty until then.
  const std::string& LogPath() const { return logPath_; }
  // The program's folder, without a trailing separator.
  const std::string& AppPath() const { return appPath_; }
  // "0.84" for version 0.8.0.4: major "." minor and the revision run together.
  const std::string& VersionText() const { return versionText_; }
  // The log's file name when it was opened: renaming the file later does
  // not change what the window calls it.
  const QString& logFileName() const { return logFileName_; }
  // The levelshots folders found when the log was opened, looked in in
  // this order.
  const QStringList& levelshotFolders() const { return levelshotFolders_; }

  // Takes the opened log: the path, the file and where its map pictures are.
  void SetLog(const QString& path, std::unique_ptr<fragtally::LogFile> file, QStringList levelshotFolders);
  fragtally::LogFile* file() const { return file_.get(); }
  fragtally::GameTables& MutableTables() { return tables_; }

  // The pass over the log; it stays while the window follows a log that
  // grows.
  fragtally::LogAnalyzer* pass() const { return pass_.get(); }
  void SetPass(std::unique_ptr<fragtally::LogAnalyzer> pass) { pass_ = std::move(pass); }
  // Books an unterminated last line as a whole one, once.
  void FinishPass();
  bool PassFinished() const { return finished_; }
  // The position up to which the pass booked whole lines.
  int64_t BookedBytes() const;

  // For a plain file: the kills of games read by the first pass, tallied
  // when a game is first shown or copied. Null: every game was tallied as
  // it was read.
  LateTallies* lateTallies() const { return lateTallies_.get(); }
  void SetLateTallies(std::unique_ptr<LateTallies> late) { lateTallies_ = std::move(late); }
  int64_t WaitingTallies() const { return lateTallies_ ? lateTallies_->Waiting() : 0; }
  // Tallies the kills of game g if they wait; false when they cannot be.
  bool TallyGame(int64_t g);
  // Whether the user has been told that a game's kills could not be
  // counted; true once, from the first call.
  bool TellUntalliedOnce() { return !std::exchange(toldUntallied_, true); }

 private:
  fragtally::GameTables tables_;
  int64_t current_ = 0;
  std::string logPath_;
  std::string appPath_;
  std::string versionText_;
  QString logFileName_;
  QStringList levelshotFolders_;
  std::unique_ptr<fragtally::LogFile> file_;
  std::unique_ptr<fragtally::LogAnalyzer> pass_;
  bool finished_ = false;
  std::unique_ptr<LateTallies> lateTallies_;
  bool toldUntallied_ = false;
};
