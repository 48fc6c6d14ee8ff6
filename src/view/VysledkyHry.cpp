// The results view: rebuilds everything the window shows for game
// CurrentGame. The numbers and texts come from the analysis core's results
// of the game; this file only puts them into the controls.

#include <QFileInfo>
#include <QLocale>

#include "Fonts.h"
#include "GameResults.h"
#include "Levelshots.h"
#include "frmMain.h"

namespace {

char DecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

}  // namespace

void frmMain::VysledkyHry() {
  const int64_t g = tables.CurrentGame;
  const QFileInfo logFile(QString::fromStdString(tables.LogPath));
  const QString logName = logFile.exists() ? logFile.fileName() : QString();
  const fragtally::GameResults results = fragtally::ComputeGameResults(tables, g, logName.toStdString(), DecimalSeparator());
  const fragtally::GameView& view = results.view;

  // Every control gets its final visibility once. A row whose controls
  // change is switched while its band is hidden: a thousand widgets switched
  // one by one on a shown window cost a round trip to the X server each.
  // Hidden rows keep their texts.
  for (QWidget* w : {static_cast<QWidget*>(lblJmeno), static_cast<QWidget*>(lblKills),
                     static_cast<QWidget*>(lblDeaths), static_cast<QWidget*>(lblScore), static_cast<QWidget*>(lblFPM)}) {
    w->setVisible(view.show_table);
  }
  const int shownRows = view.show_table ? static_cast<int>(view.rows.size()) : 0;
  std::vector<QWidget*> switchedBands;
  for (int r = 1; r <= 32; ++r) {
    lblHrac(r)->setVisible(view.show_table);
    const bool shown = r <= shownRows;
    if (txtJmeno(r)->isHidden() != shown) continue;  // the row's controls always switch together
    QWidget* band = rowBands_[static_cast<size_t>(r - 1)];
    band->hide();
    switchedBands.push_back(band);
    for (QWidget* w : {static_cast<QWidget*>(txtJmeno(r)), static_cast<QWidget*>(txtKills(r)),
                       static_cast<QWidget*>(txtDeaths(r)), static_cast<QWidget*>(txtScore(r)),
                       static_cast<QWidget*>(txtFPM(r))}) {
      w->setVisible(shown);
    }
    for (int c = 1; c <= 32; ++c) lblFragy(32 * (r - 1) + c)->setVisible(shown);
  }

  lblSouborL->setText(QStringLiteral("LOG FILE:"));
  lblSouborL->show();
  lblSoubor->setText(logName);
  lblSoubor->show();

  if (tables.LevelshotsFound) {
    const QString file = LevelshotFile(QString::fromStdString(tables.AppPath), FromLogBytes(results.map));
    const QPixmap picture = file.isEmpty() ? QPixmap() : levelshots_.Load(file);
    imgLevelshot->setPicture(picture.isNull() ? DefaultLevelshot : picture);
  }

  imgLevelshot->show();
  shpStin->show();
  lblGameTypeL->show();
  lblMapname->show();
  lblPocHracuL->show();
  lblGameInfo->setText(FromLogBytes(view.game_info));
  lblGameInfo->show();
  lblGameInfoMapname->setText(FromLogBytes(view.map_name));
  lblGameInfoMapname->show();

  lblPocHracu->setText(FromLogBytes(view.players));
  if (view.show_table) {
    shpPozadi->show();  // stays once shown, also behind games without a table
    lblJmeno->setText(QStringLiteral(" ID Name"));
  }
  lblPocHracu->show();
  lblTimeL->show();
  lblTime->setText(FromLogBytes(view.time));
  lblTime->show();
  lblHra->setText(FromLogBytes(view.games));
  lblHra->show();
  cmdHraPred->setVisible(view.show_previous);
  cmdHraDalsi->setVisible(view.show_next);

  // Matrix captions: the counts of the rows shown, every other cell empty,
  // so no count of an earlier game can show.
  static const std::string kEmpty;
  for (int k = 1; k <= 1024; ++k) {
    const int row = (k - 1) / 32;
    const std::string& count =
        row < shownRows ? view.rows[static_cast<size_t>(row)].cells[static_cast<size_t>((k - 1) % 32)] : kEmpty;
    lblFragy(k)->setText(QString::fromLatin1(count));
  }
  if (view.show_table) {
    for (int i = 1; i <= 32; ++i) lblHrac(i)->setText(QString::number(i));
  }
  int s = 0;  // rows holds the players only when the table is shown
  for (const fragtally::RowView& row : view.rows) {
    ++s;
    QLineEdit* name = txtJmeno(s);
    name->setText(FromLogBytes(row.name));
    name->setToolTip(FromLogBytes(row.tooltip));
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
  for (QWidget* band : switchedBands) band->show();
}
