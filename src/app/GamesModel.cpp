/*
 * Holds one ready-made Row per game of the session and serves it to views, with a proxy that sorts
 * and filters on those rows. MakeRow decodes every text once through decode_. Update appends rows
 * for new games and remakes the last known one, and Reset remakes all of them with a new decoder.
 * data answers display, alignment, sort keys, filter text and game number from the rows alone, and
 * GamesFilter reads only the Players sort key and the filter text.
 */
#include "GamesModel.h"

#include <QRegularExpression>

#include <string>

#include "GameResults.h"
#include "Session.h"
#include "TextHelpers.h"

namespace {

// Indexed by Column, so the order must match the enum's.
constexpr const char* kHeaders[GamesModel::kColumns] = {"No.",  "Log", "Start",   "Length",
                                                        "Type", "Map", "Players", "Winner"};

// The sides that won: a team's name, or without teams the players' names.
QString WinnerText(const fragtally::Game& game, const GamesModel::Decode& decode) {
  // Two winners of team "Red" give "Red" once; team names are used as they are, player names
  // without tags.
  QStringList sides;
  for (const fragtally::ResultLine& line : game.Winners) {
    const QString side = decode(line.team.empty() ? fragtally::RemoveTags(line.name) : line.team);
    if (!sides.contains(side)) sides.append(side);
  }
  return sides.join(QStringLiteral(", "));
}

}  // namespace

GamesModel::GamesModel(const Session& session, Decode decode, QObject* parent)
    : QAbstractTableModel(parent), session_(session), decode_(std::move(decode)) {
  Update();
}

// Games are numbered from 1; game g is row g - 1.
GamesModel::Row GamesModel::MakeRow(int64_t g) const {
  const fragtally::GameLocation at = session_.Locate(g);
  const fragtally::Game& game = at.tables->game(at.game);
  Row row;
  row.game = g;
  row.log = session_.LogFileNameAt(at.log);
  row.start = decode_(fragtally::TimeStampText(game.StartTime));
  // With no known length, seconds is -1 and the text empty, so such games sort before all others
  // in ascending order.
  const std::optional<int64_t> length = fragtally::SecondsBetween(game.StartTime, game.EndTime);
  row.seconds = length.value_or(-1);
  row.length = length ? QString::fromStdString(fragtally::Sec2Time(*length)) : QString();
  const std::string_view typeName = fragtally::GameTypeName(game.GameType);
  // A game type with no known name shows its raw GameType text.
  row.type = decode_(typeName.empty() ? std::string_view(game.GameType) : typeName);
  row.map = decode_(game.MapName);
  row.players = game.PlayerCount();
  row.winner = WinnerText(game, decode_);
  // The map, then each player's name on a line of its own, so a search cannot match across the end
  // of one name and the start of the next.
  QString filter = row.map;
  for (int s = 1; s <= game.PlayerCount(); ++s) {
    filter += QLatin1Char('\n');
    filter += decode_(fragtally::RemoveTags(game.Slot(s).PlayerName));
  }
  // Case-folded to match the folded text GamesFilter searches for.
  row.filter = filter.toCaseFolded();
  return row;
}

// With 5 rows known and 7 games, row 4 (game 5) is remade and rows 5 and 6 are inserted for games
// 6 and 7. Rows are never removed here; fewer games need Reset.
void GamesModel::Update() {
  const int64_t count = session_.GameCount();
  const auto known = static_cast<int64_t>(rows_.size());
  if (known > 0) {
    // Row i holds game i + 1, so the last row is game known.
    rows_.last() = MakeRow(known);
    emit dataChanged(index(static_cast<int>(known - 1), 0), index(static_cast<int>(known - 1), kColumns - 1));
  }
  if (count <= known) return;
  // Rows are announced before they are appended, so the proxy maps them as they arrive.
  beginInsertRows({}, static_cast<int>(known), static_cast<int>(count - 1));
  rows_.reserve(static_cast<qsizetype>(count));
  for (int64_t g = known + 1; g <= count; ++g) rows_.append(MakeRow(g));
  endInsertRows();
}

// Every row is remade inside one reset, so views drop their indexes and rows are decoded only with
// the new decoder.
void GamesModel::Reset(Decode decode) {
  beginResetModel();
  decode_ = std::move(decode);
  rows_.clear();
  const int64_t count = session_.GameCount();
  rows_.reserve(static_cast<qsizetype>(count));
  for (int64_t g = 1; g <= count; ++g) rows_.append(MakeRow(g));
  endResetModel();
}

int GamesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GamesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant GamesModel::data(const QModelIndex& index, int role) const {
  // Rejects invalid indexes and children, since the table is flat.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_[index.row()];
  const auto column = static_cast<Column>(index.column());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      switch (column) {
        case Number:
          return QString::number(row.game);
        case Log:
          return row.log;
        case Start:
          return row.start;
        case Length:
          return row.length;
        case Type:
          return row.type;
        case Map:
          return row.map;
        case Players:
          return QString::number(row.players);
        case Winner:
          return row.winner;
        case kColumns:
          break;
      }
      break;
    case Qt::TextAlignmentRole:
      return column == Number || column == Length || column == Players ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case SortRole:
      switch (column) {
        case Number:
        case Start:  // the games of a season are in the order they started
          return QVariant::fromValue<qint64>(row.game);
        case Length:
          // Numeric keys, so 90 seconds sorts before 600 rather than after it as text would.
          return QVariant::fromValue<qint64>(row.seconds);
        case Players:
          return row.players;
        default:
          // Other columns sort by their case-folded display text.
          return data(index, Qt::DisplayRole).toString().toCaseFolded();
      }
    case FilterRole:
      // The same text for every column; GamesFilter reads it from column 0.
      return row.filter;
    case GameRole:
      return QVariant::fromValue<qint64>(row.game);
    default:
      break;
  }
  return {};
}

QVariant GamesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return QString::fromLatin1(kHeaders[section]);
  return {};
}

GamesFilter::GamesFilter(QObject* parent) : QSortFilterProxyModel(parent) {
  setSortRole(GamesModel::SortRole);
  // Rows made again while the log grows are sorted and filtered again.
  setDynamicSortFilter(true);
}

void GamesFilter::SetText(const QString& text) {
  // Colour codes typed with a name are ignored, as they are in the names.
  static const QRegularExpression colourCode(QStringLiteral("\\^."));
  // "^1Bob " becomes "bob": a caret and the character after it are removed, then the text is
  // trimmed and folded.
  const QString folded = QString(text).remove(colourCode).trimmed().toCaseFolded();
  // The same folded text leaves the filter as it is, so no rows are filtered again.
  if (folded == text_) return;
  text_ = folded;
  invalidateRowsFilter();
}

void GamesFilter::SetHideEmpty(bool hide) {
  if (hide == hideEmpty_) return;
  hideEmpty_ = hide;
  invalidateRowsFilter();
}

bool GamesFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const QAbstractItemModel* model = sourceModel();
  // The Players sort key is the plain count, so 0 means no players.
  if (hideEmpty_ &&
      model->index(sourceRow, GamesModel::Players, sourceParent).data(GamesModel::SortRole).toInt() == 0) {
    return false;
  }
  if (text_.isEmpty()) return true;
  return model->index(sourceRow, 0, sourceParent).data(GamesModel::FilterRole).toString().contains(text_);
}
