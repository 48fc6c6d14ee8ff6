/*
 * Builds the players window: a PlayersModel behind a QSortFilterProxyModel, shown in a
 * ReturnTreeView, with a name filter box and a spin box for the minimum play time. Return and
 * double click both emit playerChosen with the chosen row's name. SetPlayers swaps in new totals
 * and then selects the player who was current before, by exact name. Geometry and column layout go
 * to Settings under kSettingsName on close and again in the destructor. The minimum is saved each
 * time the spin box changes.
 */
#include "PlayersWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include "AccessibleWindow.h"
#include "ReturnTreeView.h"
#include "Settings.h"

namespace {

// Serves as both the object name and the settings group, so the keys become
// "playersWindow/geometry" and "playersWindow/columns".
const QString kSettingsName = QStringLiteral("playersWindow");
// Ten minutes: a player who joined for one lucky round does not top the rates.
constexpr int kDefaultMinimumMinutes = 10;

}  // namespace

PlayersWindow::PlayersWindow(Settings& settings, QWidget* parent) : QWidget(parent, Qt::Window), settings_(settings) {
  setObjectName(kSettingsName);
  setWindowTitle(QStringLiteral("Players - Fragtally"));
  ReadWindowsAsWindows();
  setAccessibleName(QStringLiteral("Players"));
  model_ = new PlayersModel(this);
  filter_ = new QSortFilterProxyModel(this);
  filter_->setSourceModel(model_);
  // Sorting reads PlayersModel::SortRole instead of the displayed text.
  filter_->setSortRole(PlayersModel::SortRole);
  // Only the Name column is matched, and case is ignored, so "ab" matches "AB".
  filter_->setFilterKeyColumn(PlayersModel::Name);
  filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);

  filterBox_ = new QLineEdit(this);
  filterBox_->setObjectName(QStringLiteral("filter"));
  filterBox_->setPlaceholderText(QStringLiteral("Player"));
  filterBox_->setClearButtonEnabled(true);
  NameClearButton(filterBox_);
  filterBox_->setAccessibleName(QStringLiteral("Filter by player"));
  auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
  filterLabel->setBuddy(filterBox_);
  minimum_ = new QSpinBox(this);
  // 0 shows the rates for everyone, since every play_time is at least 0 seconds; 1440 is a full
  // day.
  minimum_->setRange(0, 24 * 60);
  minimum_->setSuffix(QStringLiteral(" min"));
  minimum_->setAccessibleName(QStringLiteral("Minimum play time for K/D and F/min., in minutes"));
  auto* minimumLabel = new QLabel(QStringLiteral("&Rates from:"), this);
  minimumLabel->setBuddy(minimum_);
  minimumLabel->setToolTip(QStringLiteral("K/D and F/min. show for players who played at least this long"));

  auto* view = new ReturnTreeView(this);
  view_ = view;
  view_->setObjectName(QStringLiteral("players"));
  view_->setAccessibleName(QStringLiteral("Players"));
  view_->setModel(filter_);
  view_->setSortingEnabled(true);
  view_->sortByColumn(PlayersModel::Score, Qt::DescendingOrder);
  // The index comes from the proxy, so the name is read from the proxy at the same row in the Name
  // column, whichever column was clicked.
  const auto choose = [this](const QModelIndex& index) {
    if (index.isValid()) emit playerChosen(filter_->index(index.row(), PlayersModel::Name).data().toString());
  };
  view->onReturn = choose;
  connect(view_, &QAbstractItemView::doubleClicked, this, choose);

  auto* top = new QHBoxLayout;
  top->addWidget(filterLabel);
  top->addWidget(filterBox_, 1);
  top->addWidget(minimumLabel);
  top->addWidget(minimum_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(view_, 1);
  setFocusProxy(view_);

  // A fixed string is matched literally as a substring, not as a pattern.
  connect(filterBox_, &QLineEdit::textChanged, filter_, &QSortFilterProxyModel::setFilterFixedString);
  connect(minimum_, &QSpinBox::valueChanged, this, [this](int minutes) {
    // Converts minutes to seconds for the model, e.g. 10 becomes 600.
    model_->SetMinimumPlayTime(int64_t{minutes} * 60);
    settings_.setMinimumPlayMinutes(minutes);
  });
  // setValue emits valueChanged only when the stored value differs from the spin box's initial 0.
  minimum_->setValue(settings_.minimumPlayMinutes(kDefaultMinimumMinutes));
  // Needed when the stored value is 0: setValue(0) then emits nothing, and without this line the
  // model would keep its own initial minimum.
  model_->SetMinimumPlayTime(int64_t{minimum_->value()} * 60);

  resize(900, 480);
  // Overrides the 900x480 default only when geometry was saved; an empty array leaves the size
  // from resize.
  restoreGeometry(settings_.windowGeometry(kSettingsName));
  if (const QByteArray columns = settings_.columns(kSettingsName); !columns.isEmpty()) {
    view_->header()->restoreState(columns);
  } else {
    // With no saved layout, only the Name column gets a width of its own.
    view_->header()->resizeSection(PlayersModel::Name, 160);
  }
}

// Also saves when the window is deleted without being closed first.
PlayersWindow::~PlayersWindow() { SaveState(); }

void PlayersWindow::SetPlayers(std::vector<fragtally::PlayerTotals> players, char decimalSeparator) {
  // The current index belongs to the proxy, so the name is read through filter_.
  const QModelIndex current = view_->currentIndex();
  const QString selected =
      current.isValid() ? filter_->index(current.row(), PlayersModel::Name).data().toString() : QString();
  model_->SetPlayers(std::move(players), decimalSeparator);
  // No row was current, so there is nothing to select again.
  if (selected.isEmpty()) return;
  // Searches the proxy for an exact, case-sensitive name with at most one hit; a player now hidden
  // by the filter or gone from the totals leaves nothing selected.
  const QModelIndexList again = filter_->match(filter_->index(0, PlayersModel::Name), Qt::DisplayRole, selected, 1,
                                               Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (!again.isEmpty()) {
    view_->selectionModel()->setCurrentIndex(again.first(),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

void PlayersWindow::closeEvent(QCloseEvent* event) {
  SaveState();
  QWidget::closeEvent(event);
}

void PlayersWindow::SaveState() {
  settings_.setWindowGeometry(kSettingsName, saveGeometry());
  settings_.setColumns(kSettingsName, view_->header()->saveState());
}
