#pragma once

// The games list: a window of its own, not modal, with one row per game of
// the season, sorted by any column and filtered by a player's name or a
// map. Return or a double click on a row asks for that game to be shown
// (gameChosen); the window that shows games tells the list which game it
// shows (SelectGame). It remembers its size, place and columns.

#include <QWidget>

#include <cstdint>

#include "GamesModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeView;
class Settings;

class GamesWindow : public QWidget {
  Q_OBJECT

 public:
  GamesWindow(const Session& session, GamesModel::Decode decode, Settings& settings, QWidget* parent = nullptr);
  ~GamesWindow() override;

  // The log grew: new rows, and the last one made again.
  void Update();
  void SetDecode(GamesModel::Decode decode);
  // Selects game g's row, if the filter shows it, without asking to show it.
  void SelectGame(int64_t g);
  // Puts text in the filter box (a player's name from the players window).
  void SetFilterText(const QString& text);

  GamesModel* model() const { return model_; }
  GamesFilter* filter() const { return filter_; }
  QTreeView* view() const { return view_; }
  QLineEdit* filterBox() const { return filterBox_; }
  QCheckBox* hideEmptyBox() const { return hideEmpty_; }

 signals:
  void gameChosen(int64_t game);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ChooseRow(const QModelIndex& index);
  void UpdateCount();
  void SaveState();

  Settings& settings_;
  GamesModel* model_;
  GamesFilter* filter_;
  QLineEdit* filterBox_;
  QCheckBox* hideEmpty_;
  QTreeView* view_;
  QLabel* count_;
  int64_t selected_ = 0;
};
