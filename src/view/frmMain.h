#pragma once

// The program's main window as designed: a fixed 854 x 661 px client area
// with the background picture, and every control the program ever uses laid
// out on it once. All 1239 controls exist from construction on; only
// cmdOpenFile starts visible. The rest of the program reaches a control by
// its name and an array member by name and index from 1, e.g. txtJmeno(5)
// or lblFragy(kTableRows * (r - 1) + c) for matrix row r, column c.

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string_view>
#include <vector>

#include "ControlArray.h"
#include "GameResults.h"
#include "GameTables.h"
#include "GameView.h"
#include "ImageView.h"
#include "Levelshots.h"
#include "NameEncoding.h"
#include "PictureButton.h"
#include "Shape.h"

// The table's rows, and the matrix's rows and columns: one per player slot
// shown (the presentation's limit). Matrix cells are lblFragy(1) to
// lblFragy(kMatrixCells), row by row.
inline constexpr int kTableRows = fragtally::kTableRows;
inline constexpr int kMatrixCells = kTableRows * kTableRows;

// What the results view shows, handed over by the program shell, which
// owns the log's tables and knows where the user is in them.
struct ShownGame {
  const fragtally::GameTables* tables = nullptr;
  int64_t CurrentGame = 0;
  // The "LOG FILE:" text: the log's name as it was when it was opened.
  QString logFileName;
  // The levelshots folders found when the log was opened, looked in in this
  // order; with none, the map picture is left as it is.
  QStringList levelshotFolders;
  NameEncoding encoding = NameEncoding::Windows1250;
  // The game's results when the caller has them already; null: computed
  // from the tables.
  const fragtally::GameResults* results = nullptr;
  // The game is still being played (a followed log's last game): its
  // label's tool tip says so under the result.
  bool inProgress = false;
};

// The user's decimal separator, as the results view writes decimals; a
// separator that is not one ASCII character gives ".".
char DecimalSeparator();

class frmMain : public QWidget {
  Q_OBJECT

 public:
  // Text from the log's bytes, in the encoding the user chose.
  using LogText = std::function<QString(std::string_view)>;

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

  // The placeholder map picture the window starts with, shown for a map
  // without a picture of its own.
  QPixmap DefaultLevelshot;

  // The title bar: the program and its version ("0.84").
  void ShowCaption(const QString& version);
  // A log was chosen: the open button gives way to the restart button, and
  // the header says the log is being analysed.
  void ShowAnalysing();
  // How much of the log is analysed, as "42%".
  void ShowProgress(const QString& percent);
  bool OpenButtonShown() const { return !cmdOpenFile->isHidden(); }
  bool RestartButtonShown() const { return !cmdRestart->isHidden(); }

  // Shows game shown.CurrentGame of shown.tables: header, navigation, player
  // table and kill matrix. It only sets texts, colours, tool tips, pictures
  // and visibility of the existing controls.
  void VysledkyHry(const ShownGame& shown);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sibling widgets stack in the order they are created, so the design is
  // built from the bottom up: shapes, image view and labels, the table
  // rows (cells, then text boxes), buttons.
  void CreateShapesAndImage();
  void CreateLabels();
  void CreateTableRows();
  void CreateButtons();
  // The tool tips of the matrix cells, the column numbers and the kills and
  // deaths boxes: who killed whom with what.
  // The parts of the results view.
  void ShowHeader(const fragtally::GameResults& results, const fragtally::GameView& view, const ShownGame& shown,
                  const LogText& text);
  // Returns whether it hid the table's band to switch its parts; it is
  // shown again once everything is filled in.
  bool ShowTableParts(const fragtally::GameView& view);
  void ShowRows(const fragtally::GameView& view, const LogText& text);
  void ShowMatrix(const fragtally::GameView& view);
  void ShowWeaponToolTips(const fragtally::GameResults& results, const fragtally::GameView& view, const LogText& text);

  QPixmap background_;
  LevelshotCache levelshots_;
  // The transparent band that holds the table's header and rows.
  QWidget* tableBand_ = nullptr;
};
