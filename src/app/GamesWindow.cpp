/*
 * Puts together the games list: a GamesModel over the session, a GamesFilter, a tree view, a
 * filter box, a hide-empty box and a count label. Typing or ticking goes to the filter and then
 * refreshes the count; a double click, Return in the view or Return in the filter box emits
 * gameChosen with the row's game number. Size, place and column state are stored under one
 * settings name on close and on destruction, and read back in the constructor. selected_ keeps the
 * last game selected, so Update and SetDecode select it again after rows are remade.
 */
#include "GamesWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

#include "AccessibleWindow.h"
#include "ReturnTreeView.h"
#include "Settings.h"

namespace {

// Key for geometry and columns in the settings, and the window's object name.
const QString kSettingsName = QStringLiteral("gamesList");

}  // namespace

GamesWindow::GamesWindow(const Session& session, GamesModel::Decode decode, Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings) {
  setObjectName(kSettingsName);
  setWindowTitle(QStringLiteral("Games - Fragtally"));
  ReadWindowsAsWindows();
  setAccessibleName(QStringLiteral("Games"));
  model_ = new GamesModel(session, std::move(decode), this);
  filter_ = new GamesFilter(this);
  filter_->setSourceModel(model_);

  filterBox_ = new QLineEdit(this);
  filterBox_->setObjectName(QStringLiteral("filter"));
  filterBox_->setPlaceholderText(QStringLiteral("Player or map"));
  filterBox_->setClearButtonEnabled(true);
  NameClearButton(filterBox_);
  filterBox_->setAccessibleName(QStringLiteral("Filter by player or map"));
  auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
  filterLabel->setBuddy(filterBox_);
  hideEmpty_ = new QCheckBox(QStringLiteral("&Hide games without players"), this);
  // Checked like GamesFilter's default, and set before the toggled connection, so the filter is
  // not called.
  hideEmpty_->setChecked(true);

  auto* view = new ReturnTreeView(this);
  // Return in the list chooses the row, as a double click does.
  view->onReturn = [this](const QModelIndex& index) { ChooseRow(index); };
  view_ = view;
  view_->setObjectName(QStringLiteral("games"));
  view_->setAccessibleName(QStringLiteral("Games"));
  view_->setModel(filter_);
  // The rows come in game order: no sort until a heading is clicked, which
  // spares a long season's list a sort as it opens.
  view_->header()->setSortIndicator(-1, Qt::AscendingOrder);
  view_->setSortingEnabled(true);
  view_->header()->setStretchLastSection(true);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("count"));

  auto* top = new QHBoxLayout;
  top->addWidget(filterLabel);
  top->addWidget(filterBox_, 1);
  top->addWidget(hideEmpty_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(view_, 1);
  layout->addWidget(count_);

  connect(filterBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
    filter_->SetText(text);
    UpdateCount();
  });
  connect(hideEmpty_, &QCheckBox::toggled, this, [this](bool hide) {
    filter_->SetHideEmpty(hide);
    UpdateCount();
  });
  connect(view_, &QAbstractItemView::doubleClicked, this, &GamesWindow::ChooseRow);
  // New or reset rows change both numbers in the count label.
  connect(filter_, &QAbstractItemModel::rowsInserted, this, &GamesWindow::UpdateCount);
  connect(filter_, &QAbstractItemModel::modelReset, this, &GamesWindow::UpdateCount);
  // Down the list with the arrows, Return shows the game.
  setFocusProxy(view_);
  // The filter box's keys pass through eventFilter first.
  filterBox_->installEventFilter(this);

  resize(1040, 560);
  // With nothing stored, restoreGeometry leaves the 1040 by 560 size in place.
  restoreGeometry(settings_.windowGeometry(kSettingsName));
  // A stored header state brings back widths, order and sort; otherwise the widths below are set
  // and Winner, the last section, stretches.
  if (const QByteArray columns = settings_.columns(kSettingsName); !columns.isEmpty()) {
    view_->header()->restoreState(columns);
  } else {
    // Room for a whole log name, a date and a game type's name.
    for (const auto& [column, width] : {std::pair{GamesModel::Number, 60},
                                        {GamesModel::Log, 220},
                                        {GamesModel::Start, 140},
                                        {GamesModel::Length, 70},
                                        {GamesModel::Type, 150},
                                        {GamesModel::Map, 130},
                                        {GamesModel::Players, 60}}) {
      view_->header()->resizeSection(column, width);
    }
  }
  UpdateCount();
}

// Saving here too keeps the state when the window is destroyed without a close event.
GamesWindow::~GamesWindow() { SaveState(); }

void GamesWindow::Update() {
  model_->Update();
  UpdateCount();
  // Row positions in the proxy can change after new rows are sorted in, so the selection is set
  // again by game number.
  if (selected_ != 0) SelectGame(selected_);
}

void GamesWindow::SetDecode(GamesModel::Decode decode) {
  model_->Reset(std::move(decode));
  if (selected_ != 0) SelectGame(selected_);
}

void GamesWindow::SelectGame(int64_t g) {
  selected_ = g;
  // RowOf gives -1 for an unknown game, so the source index and its mapping are invalid; a row
  // hidden by the filter maps to an invalid index as well.
  const QModelIndex at = filter_->mapFromSource(model_->index(model_->RowOf(g), 0));
  if (!at.isValid()) {
    view_->selectionModel()->clearSelection();
    return;
  }
  view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view_->scrollTo(at);
}

void GamesWindow::SetFilterText(const QString& text) { filterBox_->setText(text); }

void GamesWindow::ChooseRow(const QModelIndex& index) {
  if (!index.isValid()) return;
  // Reads the game number, not the row, since sorting and filtering reorder proxy rows.
  emit gameChosen(index.data(GamesModel::GameRole).toLongLong());
}

void GamesWindow::UpdateCount() {
  // For example "12 of 40 games": rows the filter shows, then all rows.
  count_->setText(QStringLiteral("%1 of %2 games").arg(filter_->rowCount()).arg(model_->rowCount()));
}

bool GamesWindow::eventFilter(QObject* watched, QEvent* event) {
  // From the filter box, Down goes on into the list and Return shows the
  // game selected there (or the first shown), as the user who typed a name
  // wants without reaching for the mouse.
  if (watched == filterBox_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    QModelIndex current = view_->currentIndex();
    // Without a selected current row the first row shown is used; with an empty list it stays
    // invalid and Down goes on to the filter box.
    if (!current.isValid() || !view_->selectionModel()->isSelected(current)) current = filter_->index(0, 0);
    if (key == Qt::Key_Down && current.isValid()) {
      view_->setFocus(Qt::TabFocusReason);
      view_->selectionModel()->setCurrentIndex(current,
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      return true;
    }
    // Return is consumed even when nothing is shown; ChooseRow then does nothing.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ChooseRow(current);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void GamesWindow::closeEvent(QCloseEvent* event) {
  SaveState();
  QWidget::closeEvent(event);
}

// Stores the window geometry and header state under kSettingsName.
void GamesWindow::SaveState() {
  settings_.setWindowGeometry(kSettingsName, saveGeometry());
  settings_.setColumns(kSettingsName, view_->header()->saveState());
}
