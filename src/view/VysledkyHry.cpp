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

// Hiding and showing a thousand widgets one by one costs a round trip to
// the X server each; with updates suspended the window repaints once.
class UpdatesSuspended {
 public:
  explicit UpdatesSuspended(QWidget* w) : w_(w), was_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
  ~UpdatesSuspended() { w_->setUpdatesEnabled(was_); }
  UpdatesSuspended(const UpdatesSuspended&) = delete;
  UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

 private:
  QWidget* w_;
  bool was_;
};

}  // namespace

void frmMain::VysledkyHry() {
  UpdatesSuspended suspended(this);
  const int64_t g = tables.CurrentGame;
  const QFileInfo logFile(QString::fromStdString(tables.LogPath));
  const std::string logName = logFile.exists() ? logFile.fileName().toStdString() : std::string();
  const fragtally::GameResults results = fragtally::ComputeGameResults(tables, g, logName, DecimalSeparator());
  const fragtally::GameView& view = results.view;

  // Table and matrix reset: only visibility; hidden rows keep their texts.
  for (QWidget* w : {static_cast<QWidget*>(lblJmeno), static_cast<QWidget*>(lblKills),
                     static_cast<QWidget*>(lblDeaths), static_cast<QWidget*>(lblScore), static_cast<QWidget*>(lblFPM)}) {
    w->hide();
  }
  for (int i = 1; i <= 32; ++i) {
    lblHrac(i)->hide();
    txtJmeno(i)->hide();
    txtKills(i)->hide();
    txtDeaths(i)->hide();
    txtScore(i)->hide();
    txtFPM(i)->hide();
  }
  for (QLabel* cell : lblFragy) cell->hide();

  lblSouborL->setText(QStringLiteral("LOG FILE:"));
  lblSouborL->show();
  lblSoubor->setText(logFile.exists() ? logFile.fileName() : QString());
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
    shpPozadi->show();
    lblJmeno->setText(QStringLiteral(" ID Name"));
    lblJmeno->show();
    lblKills->show();
    lblDeaths->show();
    lblScore->show();
    lblFPM->show();
  }
  lblPocHracu->show();
  lblTimeL->show();
  lblTime->setText(FromLogBytes(view.time));
  lblTime->show();
  lblHra->setText(FromLogBytes(view.games));
  lblHra->show();
  cmdHraPred->setVisible(view.show_previous);
  cmdHraDalsi->setVisible(view.show_next);

  for (QLabel* cell : lblFragy) cell->setText(QString());
  if (!view.show_table) return;

  for (int i = 1; i <= 32; ++i) {
    lblHrac(i)->setText(QString::number(i));
    lblHrac(i)->show();
  }
  int s = 0;
  for (const fragtally::RowView& row : view.rows) {
    ++s;
    QLineEdit* name = txtJmeno(s);
    name->setText(FromLogBytes(row.name));
    name->setToolTip(FromLogBytes(row.tooltip));
    name->setCursorPosition(0);
    name->show();
    for (int v = 1; v <= 32; ++v) {
      QLabel* cell = lblFragy(32 * (s - 1) + v);
      const std::string& count = row.cells[static_cast<size_t>(v - 1)];
      if (!count.empty()) cell->setText(QString::fromLatin1(count));
      cell->show();
    }
    txtKills(s)->setText(QString::fromLatin1(row.kills));
    txtKills(s)->show();
    txtDeaths(s)->setText(QString::fromLatin1(row.deaths));
    txtDeaths(s)->show();
    QLineEdit* score = txtScore(s);
    QPalette palette = score->palette();
    palette.setColor(QPalette::Text, QColor(QLatin1String(row.score_colour)));
    score->setPalette(palette);
    score->setText(QString::fromLatin1(row.score));
    score->show();
    txtFPM(s)->setText(QString::fromLatin1(row.fpm));
    txtFPM(s)->show();
  }
}
