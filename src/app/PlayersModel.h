#pragma once

// The season's players as a table for the players window: the totals of
// fragtally-report --players (the core's SeasonTotals), a row per player.
// The rate columns (kills per death, frags per minute) are left empty for a
// player with less play time than the minimum, as a few lucky minutes would
// top the table otherwise.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QVector>

#include <cstdint>
#include <vector>

#include "SeasonTotals.h"

class PlayersModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    Name,
    Games,
    Kills,
    Deaths,
    Score,
    KillsPerDeath,
    PlayTime,
    FragsPerMinute,
    Headshots,
    TeamKills,
    Wins,
    Losses,
    Weapon,
    kColumns
  };
  static constexpr int SortRole = Qt::UserRole + 1;

  explicit PlayersModel(QObject* parent = nullptr);

  // The totals, in the core's order (score, kills, name).
  void SetPlayers(std::vector<fragtally::PlayerTotals> players, char decimalSeparator);
  // Seconds of play below which the rate columns stay empty.
  void SetMinimumPlayTime(int64_t seconds);
  int64_t minimumPlayTime() const { return minimumPlayTime_; }
  const fragtally::PlayerTotals& player(int row) const { return players_[static_cast<size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  bool RatesShown(const fragtally::PlayerTotals& p) const { return p.play_time >= minimumPlayTime_; }

  std::vector<fragtally::PlayerTotals> players_;
  std::vector<fragtally::TotalsTexts> texts_;
  QVector<QString> names_;  // decoded, and case folded for the filter
  int64_t minimumPlayTime_ = 0;
};
