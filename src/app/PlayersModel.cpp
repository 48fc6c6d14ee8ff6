/*
 * Serves a table of per-player season totals to Qt views. SetPlayers replaces every row in one
 * model reset and formats each player's texts and name once, in vectors kept index for index with
 * the totals. data then answers display roles from those cached strings and SortRole with raw
 * numbers or case-folded text, so sorting does not go by the formatted text. The two rate columns
 * show a value only where RatesShown allows it; changing the minimum play time repaints the
 * columns from K/D to F/min.
 */
#include "PlayersModel.h"

namespace {

// The report's headings.
constexpr const char* kHeaders[PlayersModel::kColumns] = {
    "Name",      "Games",      "Kills", "Deaths", "Score",           "K/D", "Play time", "F/min.",
    "Headshots", "Team kills", "Wins",  "Losses", "Favourite weapon"};

// Wrapped as qint64 so that a sort compares counts as numbers: 10 sorts after 9, not between 1 and
// 2.
QVariant Count(int64_t n) { return QVariant::fromValue<qint64>(n); }

}  // namespace

PlayersModel::PlayersModel(QObject* parent) : QAbstractTableModel(parent) {}

void PlayersModel::SetPlayers(std::vector<fragtally::PlayerTotals> players, char decimalSeparator) {
  // The reset brackets the swap of all three vectors, so views drop their old indexes before any
  // row is read again.
  beginResetModel();
  players_ = std::move(players);
  texts_.clear();
  names_.clear();
  for (const fragtally::PlayerTotals& p : players_) {
    texts_.push_back(fragtally::TextsOf(p, decimalSeparator));
    names_.append(QString::fromStdString(p.name));
  }
  endResetModel();
}

void PlayersModel::SetMinimumPlayTime(int64_t seconds) {
  if (seconds == minimumPlayTime_) return;
  minimumPlayTime_ = seconds;
  // With no rows, index(rowCount() - 1, ...) would be invalid, so nothing is signalled.
  if (!players_.empty()) {
    emit dataChanged(index(0, KillsPerDeath), index(rowCount() - 1, FragsPerMinute));
  }
}

int PlayersModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(players_.size());
}

int PlayersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant PlayersModel::data(const QModelIndex& index, int role) const {
  // Rejects child and out-of-range indexes before players_[r] is read.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto r = static_cast<size_t>(index.row());
  const fragtally::PlayerTotals& p = players_[r];
  const fragtally::TotalsTexts& t = texts_[r];
  const bool rates = RatesShown(p);
  const auto column = static_cast<Column>(index.column());
  if (role == Qt::TextAlignmentRole) {
    return column == Name || column == Weapon ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (role == SortRole) {
    switch (column) {
      case Name:
        return names_[index.row()].toCaseFolded();
      case Games:
        return Count(p.games);
      case Kills:
        return Count(p.kills);
      case Deaths:
        return Count(p.deaths);
      case Score:
        return Count(p.score);
      // Missing rates sort below every rate.
      case KillsPerDeath:
        return rates && p.kills_per_death ? *p.kills_per_death : -1.0;
      case PlayTime:
        return Count(p.play_time);
      case FragsPerMinute:
        return rates && p.fpm ? *p.fpm : -1.0;
      case Headshots:
        return Count(p.headshots);
      case TeamKills:
        return Count(p.team_kills);
      case Wins:
        return Count(p.wins);
      case Losses:
        return Count(p.losses);
      case Weapon:
        // A player with no favourite weapon sorts as the empty string, first in ascending order.
        return QString::fromStdString(p.favourite_weapon.value_or(std::string())).toCaseFolded();
      case kColumns:
        break;
    }
    return {};
  }
  // Any other role, such as tooltips or colours, gets an empty value.
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  switch (column) {
    case Name:
      return names_[index.row()];
    case Games:
      return QString::number(p.games);
    case Kills:
      return QString::number(p.kills);
    case Deaths:
      return QString::number(p.deaths);
    case Score:
      return QString::fromStdString(t.score);
    case KillsPerDeath:
      // A hidden rate shows kNoValue, the same text in both rate columns.
      return QString::fromStdString(rates ? t.kills_per_death : fragtally::kNoValue);
    case PlayTime:
      return QString::fromStdString(t.play_time);
    case FragsPerMinute:
      return QString::fromStdString(rates ? t.fpm : fragtally::kNoValue);
    case Headshots:
      return QString::number(p.headshots);
    case TeamKills:
      return QString::number(p.team_kills);
    case Wins:
      return QString::number(p.wins);
    case Losses:
      return QString::number(p.losses);
    case Weapon:
      return QString::fromStdString(t.favourite_weapon);
    case kColumns:
      break;
  }
  return {};
}

QVariant PlayersModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers and out-of-range sections get nothing, so rows carry no numbers from the
  // model.
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return QString::fromLatin1(kHeaders[section]);
  return {};
}
