#pragma once

// The players window: the season totals of every player in a table sorted
// by any column, a filter by name, and the minimum play time below which
// the rate columns stay empty. A double click (or Return) on a player asks
// for the games list filtered to that player (playerChosen). It remembers
// its size, place and columns.

#include <QWidget>

#include <functional>
#include <vector>

#include "PlayersModel.h"

class QLineEdit;
class QSortFilterProxyModel;
class QSpinBox;
class QTreeView;
class Settings;

class PlayersWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PlayersWindow(Settings& settings, QWidget* parent = nullptr);
  ~PlayersWindow() override;

  // The totals again, the filter, sorting and selection kept.
  void SetPlayers(std::vector<fragtally::PlayerTotals> players, char decimalSeparator);

  PlayersModel* model() const { return model_; }
  QSortFilterProxyModel* filter() const { return filter_; }
  QTreeView* view() const { return view_; }
  QLineEdit* filterBox() const { return filterBox_; }
  QSpinBox* minimumBox() const { return minimum_; }

 signals:
  void playerChosen(const QString& name);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void SaveState();

  Settings& settings_;
  PlayersModel* model_;
  QSortFilterProxyModel* filter_;
  QLineEdit* filterBox_;
  QSpinBox* minimum_;
  QTreeView* view_;
};
