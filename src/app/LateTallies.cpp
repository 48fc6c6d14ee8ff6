#include "LateTallies.h"

#include <QByteArray>

#include <string_view>

#include "LogAnalyzer.h"

bool LateTallies::Open(const QString& path) {
  file_.setFileName(path);
  // Unbuffered: a game's lines are read from the file as it is then, never
  // from bytes kept from an earlier read.
  if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  // A gzip stream cannot be entered at a game's offset.
  char magic[2] = {};
  const bool compressed = file_.read(magic, 2) == 2 && magic[0] == '\x1f' && magic[1] == '\x8b';
  if (compressed) file_.close();
  return !compressed;
}

bool LateTallies::Start(fragtally::GameTables& tables, int64_t booked) {
  booked_ = booked;
  state_.assign(static_cast<size_t>(tables.GameCount) + 1, State::Waiting);
  state_[0] = State::Tallied;  // never shown
  next_ = 1;
  waiting_ = tables.GameCount;
  return tables.GameCount < 1 || Tally(tables, tables.GameCount);
}

bool LateTallies::Tally(fragtally::GameTables& tables, int64_t g) {
  if (g < 1 || g >= static_cast<int64_t>(state_.size())) return true;
  State& state = state_[static_cast<size_t>(g)];
  if (state != State::Waiting) return state == State::Tallied;
  // A game's lines run up to the next game's opening line; the last game's,
  // up to the lines the pass booked.
  const int64_t start = tables.game(g).StartOffset;
  const int64_t end = g + 1 < static_cast<int64_t>(state_.size()) ? tables.game(g + 1).StartOffset : booked_;
  QByteArray text;
  if (start >= 0 && end >= start && file_.seek(start)) text = file_.read(end - start);
  const bool tallied =
      text.size() == end - start &&
      fragtally::TallyGameKills(tables, g, std::string_view(text.constData(), static_cast<size_t>(text.size())));
  state = tallied ? State::Tallied : State::Failed;
  --waiting_;
  return tallied;
}

bool LateTallies::TallyNext(fragtally::GameTables& tables) {
  while (next_ < static_cast<int64_t>(state_.size()) && state_[static_cast<size_t>(next_)] != State::Waiting) ++next_;
  if (next_ >= static_cast<int64_t>(state_.size())) return false;
  Tally(tables, next_);
  return true;
}
