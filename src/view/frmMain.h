#pragma once

// The program's main window as designed: a fixed 854 x 661 px client area
// with the background picture, and every control the program ever uses laid
// out on it once. All 1239 controls exist from construction on; only
// cmdOpenFile starts visible. The rest of the program reaches a control by
// its name and an array member by name and index from 1, e.g. txtJmeno(5)
// or lblFragy(32 * (r - 1) + c) for matrix row r, column c.

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

#include <vector>

#include "ControlArray.h"
#include "GameTables.h"
#include "ImageView.h"
#include "Levelshots.h"
#include "PictureButton.h"
#include "Shape.h"

class frmMain : public QWidget {
  Q_OBJECT

 public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // Top band: file and game summary.
  PictureButton* cmdOpenFile = nullptr;
  PictureButton* cmdRestart = nullptr;
  ImageView* imgLevelshot = nullptr;
  Shape* shpStin = nullptr;
  QLabel* lblSouborL = nullptr;
  QLabel* lblSoubor = nullptr;
  QLabel* lblGameTypeL = nullptr;
  QLabel* lblGameInfo = nullptr;
  QLabel* lblMapname = nullptr;
  QLabel* lblGameInfoMapname = nullptr;
  QLabel* lblPocHracuL = nullptr;
  QLabel* lblPocHracu = nullptr;
  QLabel* lblTimeL = nullptr;
  QLabel* lblTime = nullptr;

  // Table band: player table and frag matrix.
  Shape* shpPozadi = nullptr;
  QLabel* lblJmeno = nullptr;
  QLabel* lblKills = nullptr;
  QLabel* lblDeaths = nullptr;
  QLabel* lblScore = nullptr;
  QLabel* lblFPM = nullptr;
  ControlArray<QLineEdit> txtJmeno{"txtJmeno"};
  ControlArray<QLineEdit> txtKills{"txtKills"};
  ControlArray<QLineEdit> txtDeaths{"txtDeaths"};
  ControlArray<QLineEdit> txtScore{"txtScore"};
  ControlArray<QLineEdit> txtFPM{"txtFPM"};
  ControlArray<QLabel> lblHrac{"lblHrac"};
  ControlArray<QLabel> lblFragy{"lblFragy"};

  // Bottom band: game number and navigation.
  PictureButton* cmdHraPred = nullptr;
  QLabel* lblHra = nullptr;
  PictureButton* cmdHraDalsi = nullptr;

  // The analysis results and the window state kept beside them; they live
  // exactly as long as the window.
  fragtally::GameTables tables;
  QPixmap DefaultLevelshot;

  // Shows game tables.CurrentGame: header, navigation, player table and kill
  // matrix. It only sets texts, colours, tool tips, pictures and visibility
  // of the existing controls.
  void VysledkyHry();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Sibling widgets stack in the order they are created, so the design is
  // built from the bottom up: shapes, image view and labels, the table
  // rows (cells, then text boxes), buttons.
  void CreateShapesAndImage();
  void CreateLabels();
  void CreateTableRows();
  void CreateButtons();

  QPixmap background_;
  LevelshotCache levelshots_;
  // The transparent band that holds table row r and matrix row r.
  std::vector<QWidget*> rowBands_;
};
