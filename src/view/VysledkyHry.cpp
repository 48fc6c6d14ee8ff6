// The results view: rebuilds everything the window shows for game
// CurrentGame. The numbers come from the analysis core's results of the
// game and the texts from the presentation's view of them; this file only
// puts them into the controls.

#include <QLocale>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "Captions.h"
#include "GameResults.h"
#include "GameView.h"
#include "Levelshots.h"
#include "NameEncoding.h"
#include "frmMain.h"

namespace {

QString WeaponList(const std::vector<fragtally::WeaponCount>& weapons, const frmMain::LogText& text) {
  QStringList parts;
  for (const fragtally::WeaponCount& w : fragtally::MostUsedFirst(weapons)) {
    parts.append(text(w.weapon) + QLatin1Char(' ') + QString::number(w.count));
  }
  return parts.join(QStringLiteral(", "));
}

void SetToolTipIfChanged(QWidget* widget, const QString& tip) {
  if (widget->toolTip() != tip) widget->setToolTip(tip);
}

// The rows the table shows: the players', or none without a table.
int ShownRows(const fragtally::GameView& view) { return view.show_table ? static_cast<int>(view.rows.size()) : 0; }

// Matrix cell k's row and column, from 1.
int CellRow(int k) { return (k - 1) / kTableRows + 1; }
int CellColumn(int k) { return (k - 1) % kTableRows + 1; }

}  // namespace

char DecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

void frmMain::VysledkyHry(const ShownGame& shown) {
  static const fragtally::GameTables kNoLog;
  const fragtally::GameTables& tables = shown.tables ? *shown.tables : kNoLog;
  std::optional<fragtally::GameResults> computed;
  if (!shown.results) {
    computed = fragtally::ComputeGameResults(tables, shown.CurrentGame);
  }
  const fragtally::GameResults& results = shown.results ? *shown.results : *computed;
  const fragtally::GameView view = fragtally::GameViewOf(results, DecimalSeparator());
  const auto text = [&shown](std::string_view bytes) { return FromLogBytes(bytes, shown.encoding); };

  ShowHeader(results, view, shown, text);
  // A table whose parts appear or go is filled while its band is hidden:
  // texts set on shown widgets cost an update each.
  const bool switched = ShowTableParts(view);
  ShowRows(view, text);
  ShowMatrix(view);
  ShowWeaponToolTips(results, view, text);
  if (switched) tableBand_->show();
}

void frmMain::ShowHeader(const fragtally::GameResults& results, const fragtally::GameView& view, const ShownGame& shown,
                         const LogText& text) {
  lblSouborL->setText(QString::fromLatin1(caption::kLogFile));
  lblSouborL->show();
  lblSoubor->setText(shown.logFileName);
  lblSoubor->show();

  if (!shown.levelshotFolders.isEmpty()) {
    const QString file = LevelshotFile(shown.levelshotFolders, text(results.map));
    const QPixmap picture = file.isEmpty() ? QPixmap() : levelshots_.Load(file);
    imgLevelshot->setPicture(picture.isNull() ? DefaultLevelshot : picture);
  }
  imgLevelshot->show();
  shpStin->show();

  lblGameTypeL->show();
  lblMapname->show();
  lblPocHracuL->show();
  lblGameInfo->setText(text(view.game_info));
  // The design has no place for a game's result: its label's tool tip shows it.
  QString tip = text(view.result);
  if (shown.inProgress) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("(in progress)");
  lblGameInfo->setToolTip(tip);
  lblGameInfo->show();
  lblGameInfoMapname->setText(text(view.map_name));
  lblGameInfoMapname->show();
  lblPocHracu->setText(text(view.players));
  // Lines the rules leave out, said next to the count they would change.
  const int64_t outOfRange = shown.tables ? shown.tables->OutOfRangeIdLines : 0;
  SetToolTipIfChanged(
      lblPocHracu,
      outOfRange > 0
          ? QStringLiteral("%1 kill or join lines named ids outside 0\u2013255 and were not counted").arg(outOfRange)
          : QString());
  lblPocHracu->show();
  lblTimeL->show();
  lblTime->setText(text(view.time));
  lblTime->show();

  lblHra->setText(text(view.games));
  lblHra->show();
  cmdHraPred->setVisible(view.show_previous);
  cmdHraDalsi->setVisible(view.show_next);
}

bool frmMain::ShowTableParts(const fragtally::GameView& view) {
  const int shownRows = ShownRows(view);
  // Rows switch as a whole: their name box tells whether they are shown.
  bool switching = lblJmeno->isHidden() == view.show_table;
  for (int r = 1; r <= kTableRows && !switching; ++r) switching = txtJmeno(r)->isHidden() == (r <= shownRows);
  if (!switching) return false;

  tableBand_->hide();
  for (QWidget* w : {static_cast<QWidget*>(lblJmeno), static_cast<QWidget*>(lblKills), static_cast<QWidget*>(lblDeaths),
                     static_cast<QWidget*>(lblScore), static_cast<QWidget*>(lblFPM)}) {
    w->setVisible(view.show_table);
  }
  if (view.show_table) {
    shpPozadi->show();  // stays once shown, also behind games without a table
    lblJmeno->setText(QString::fromLatin1(caption::kIdName));
  }
  // Hidden rows keep their texts.
  for (int r = 1; r <= kTableRows; ++r) {
    lblHrac(r)->setVisible(view.show_table);
    if (view.show_table) lblHrac(r)->setText(QString::number(r));
    const bool shown = r <= shownRows;
    if (txtJmeno(r)->isHidden() != shown) continue;
    for (QWidget* w :
         {static_cast<QWidget*>(txtJmeno(r)), static_cast<QWidget*>(txtKills(r)), static_cast<QWidget*>(txtDeaths(r)),
          static_cast<QWidget*>(txtScore(r)), static_cast<QWidget*>(txtFPM(r))}) {
      w->setVisible(shown);
    }
    for (int c = 1; c <= kTableRows; ++c) lblFragy(kTableRows * (r - 1) + c)->setVisible(shown);
  }
  return true;
}

void frmMain::ShowRows(const fragtally::GameView& view, const LogText& text) {
  int s = 0;  // rows holds the players only when the table is shown
  for (const fragtally::RowView& row : view.rows) {
    ++s;
    QLineEdit* name = txtJmeno(s);
    name->setText(text(row.name));
    name->setToolTip(text(fragtally::NameToolTip(row)));
    name->setCursorPosition(0);
    txtKills(s)->setText(QString::fromLatin1(row.kills));
    txtDeaths(s)->setText(QString::fromLatin1(row.deaths));
    QLineEdit* score = txtScore(s);
    const QColor colour(QLatin1String(row.score_colour));
    if (score->palette().color(QPalette::Text) != colour) {
      QPalette palette = score->palette();
      palette.setColor(QPalette::Text, colour);
      score->setPalette(palette);
    }
    score->setText(QString::fromLatin1(row.score));
    txtFPM(s)->setText(QString::fromLatin1(row.fpm));
  }
}

void frmMain::ShowMatrix(const fragtally::GameView& view) {
  // The counts of the rows shown, every other cell empty, so no count of an
  // earlier game can show.
  static const std::string kEmpty;
  const int shownRows = ShownRows(view);
  for (int k = 1; k <= kMatrixCells; ++k) {
    const int r = CellRow(k);
    const std::string& count =
        r <= shownRows ? view.rows[static_cast<size_t>(r - 1)].cells[static_cast<size_t>(CellColumn(k) - 1)] : kEmpty;
    lblFragy(k)->setText(QString::fromLatin1(count));
  }
}

void frmMain::ShowWeaponToolTips(const fragtally::GameResults& results, const fragtally::GameView& view,
                                 const LogText& text) {
  // Added around the design, which gives these controls no tool tips: the
  // weapons behind a count. Cells and boxes without a count have none.
  const int n = ShownRows(view);
  std::vector<QString> names;
  names.reserve(static_cast<size_t>(n));
  for (int s = 1; s <= n; ++s) names.push_back(text(results.players[static_cast<size_t>(s - 1)].display_name));

  for (int c = 1; c <= kTableRows; ++c) {
    SetToolTipIfChanged(lblHrac(c), c <= n ? names[static_cast<size_t>(c - 1)] : QString());
  }

  // The weapons of each cell, in the order the results keep them: by
  // attacker, victim and weapon.
  std::vector<std::vector<fragtally::WeaponCount>> cellWeapons(static_cast<size_t>(kMatrixCells));
  for (const fragtally::FragWeapon& f : results.frag_weapons) {
    if (f.attacker < 1 || f.attacker > n || f.victim < 1 || f.victim > n) continue;
    cellWeapons[static_cast<size_t>(kTableRows * (f.attacker - 1) + f.victim - 1)].push_back({f.weapon, f.count});
  }
  for (int k = 1; k <= kMatrixCells; ++k) {
    const int a = CellRow(k);
    const int v = CellColumn(k);
    QString tip;
    if (a <= n && v <= n) {
      const int64_t count = results.frags[static_cast<size_t>(a - 1)][static_cast<size_t>(v - 1)];
      if (count > 0) {
        tip = QStringLiteral("%1 killed %2 %3 %4: %5")
                  .arg(names[static_cast<size_t>(a - 1)], names[static_cast<size_t>(v - 1)])
                  .arg(count)
                  .arg(count == 1 ? QStringLiteral("time") : QStringLiteral("times"),
                       WeaponList(cellWeapons[static_cast<size_t>(k - 1)], text));
      }
    }
    SetToolTipIfChanged(lblFragy(k), tip);
  }

  for (int s = 1; s <= n; ++s) {
    const fragtally::PlayerResult& p = results.players[static_cast<size_t>(s - 1)];
    QString kills;
    if (p.kills > 0) {
      kills = QStringLiteral("Weapons: %1\nHeadshots: %2\nTeam kills: %3")
                  .arg(WeaponList(p.weapons, text))
                  .arg(p.headshots)
                  .arg(p.team_kills);
    }
    SetToolTipIfChanged(txtKills(s), kills);
    SetToolTipIfChanged(txtDeaths(s),
                        p.deaths > 0 ? QStringLiteral("Killed by: ") + WeaponList(p.killed_by, text) : QString());
  }
}
