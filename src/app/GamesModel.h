#pragma once

// The games of a season as a table for the games list: one row per game,
// texts decoded once when a row is made, so that sorting and filtering a
// long season touch no log bytes. The model keeps up with a followed log
// (Update): new games are appended, and the game being written is made again.
// A QSortFilterProxyModel sorts by SortRole and filters by FilterRole.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <string_view>

class Session;

class GamesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Number, Log, Start, Length, Type, Map, Players, Winner, kColumns };
  enum Role {
    SortRole = Qt::UserRole + 1,  // a number or the text, as the column sorts
    FilterRole,                   // the map and every player's name, colour codes removed, lower case
    GameRole,                     // the game's number in the season
  };
  // Log bytes as text, in the encoding the user chose.
  using Decode = std::function<QString(std::string_view)>;

  GamesModel(const Session& session, Decode decode, QObject* parent = nullptr);

  // Makes the rows of games added since the last call, and the last known
  // game again (its players and end may have come in).
  void Update();
  // All rows again (the encoding changed).
  void Reset(Decode decode);
  // The row of game g, or -1.
  int RowOf(int64_t g) const { return g >= 1 && g <= rows_.size() ? static_cast<int>(g - 1) : -1; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  struct Row {
    int64_t game = 0;
    QString log, start, length, type, map, winner, filter;
    int64_t seconds = -1;  // length; -1 unknown
    int players = 0;
  };
  Row MakeRow(int64_t g) const;

  const Session& session_;
  Decode decode_;
  QVector<Row> rows_;
};

// Sorting by the model's SortRole, and the list's filter: a text found in
// the map or a player's name (letter case and colour codes ignored), and
// games without players hidden or not.
class GamesFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit GamesFilter(QObject* parent = nullptr);
  void SetText(const QString& text);
  void SetHideEmpty(bool hide);
  bool hideEmpty() const { return hideEmpty_; }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QString text_;
  bool hideEmpty_ = true;
};
