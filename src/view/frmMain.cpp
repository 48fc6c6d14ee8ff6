#include "frmMain.h"

#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>

#include <vector>

#include "AccessibleWindow.h"
#include "Captions.h"
#include "Fonts.h"

namespace {

const QColor kMaroon(128, 0, 0);
const QColor kLightGrey(224, 224, 224);
const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kDarkGrey(64, 64, 64);
const QColor kDarkRed(64, 0, 0);
// The desktop's colours for text in windows and for the background of edit
// fields, fixed to the standard scheme so the table looks the same everywhere.
const QColor kWindowText(0, 0, 0);
const QColor kWindowBackground(255, 255, 255);

constexpr int kRowTop = 112;  // top of table row 1 and matrix row 1
constexpr int kRowStep = 16;
constexpr int kRowHeight = 12;
constexpr int kMatrixLeft = 152;  // left of matrix column 1
constexpr int kColumnStep = 18;
constexpr int kCellWidth = 17;

int RowTop(int r) { return kRowTop + kRowStep * (r - 1); }
// The band that holds the table header and rows: from the header's top to
// row 32's bottom, across the window.
const QRect kTableBand(0, 96, 854, kRowTop + kRowStep * (kTableRows - 1) + kRowHeight - 96);
int ColumnLeft(int c) { return kMatrixLeft + kColumnStep * (c - 1); }

QPalette LabelPalette(const QPalette& base, const QColor& text, const QColor& background) {
  QPalette p = base;
  p.setColor(QPalette::WindowText, text);
  if (background.isValid()) p.setColor(QPalette::Window, background);
  return p;
}

QPalette TextBoxPalette(const QPalette& base, const QColor& text, const QColor& background) {
  QPalette p = base;
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Base, background);
  return p;
}

// A matrix cell: a plain label that does not paint when it has no text.
// Qt fills its background before; a label without text and frame would
// draw nothing more, and most cells of a game are empty, so a table that
// appears skips hundreds of painters.
class MatrixCell : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!text().isEmpty()) QLabel::paintEvent(event);
  }
};

// The attributes every label has; palette and font objects are shared
// between the many labels that look alike, which keeps creation cheap.
template <typename Label = QLabel>
QLabel* MakeLabel(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption,
                  const QFont& font, const QPalette& palette, bool opaque, Qt::Alignment horizontal) {
  auto* label = new Label(parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  // Captions come from the log; they must never be read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(horizontal | Qt::AlignTop);
  label->setFont(font);
  label->setPalette(palette);
  label->setAutoFillBackground(opaque);
  if (!caption.isEmpty()) label->setText(caption);
  label->setVisible(false);
  return label;
}

QLineEdit* MakeTextBox(QWidget* parent, const QString& name, const QRect& geometry, const QString& text,
                       const QFont& font, const QPalette& palette, Qt::Alignment horizontal) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setGeometry(geometry);
  box->setFrame(false);
  // Editable with the mouse, but not a Tab stop; a right click opens the
  // window's menu, not the box's own edit menu.
  box->setFocusPolicy(Qt::ClickFocus);
  box->setContextMenuPolicy(Qt::NoContextMenu);
  box->setAlignment(horizontal | Qt::AlignVCenter);
  box->setFont(font);
  box->setPalette(palette);
  box->setText(text);
  box->setVisible(false);
  return box;
}

PictureButton* MakeButton(QWidget* parent, const QString& name, const QRect& geometry, const QFont& font,
                          const QColor& face, const QString& picture, const QString& pressed, const QString& toolTip) {
  auto* button = new PictureButton(parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  button->setFont(font);
  button->setFaceColor(face);
  button->setPicture(QPixmap(picture));
  if (!pressed.isEmpty()) button->setPressedPicture(QPixmap(pressed));
  button->setToolTip(toolTip);  // also its accessible name
  button->setVisible(false);
  return button;
}

QString Member(const char* name, int k) {
  return QString::fromLatin1(name) + QLatin1Char('(') + QString::number(k) + QLatin1Char(')');
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
  InstallFontSubstitutions();
  ReadWindowsAsWindows();

  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setObjectName(QStringLiteral("frmMain"));
  setFixedSize(854, 661);
  setWindowIcon(QIcon(QStringLiteral(":/fragtally/star.png")));
  setFont(TahomaFont(11, false));
  setAttribute(Qt::WA_OpaquePaintEvent);
  background_ = QPixmap(QStringLiteral(":/fragtally/background.jpg"));

  CreateShapesAndImage();
  CreateLabels();
  CreateTableRows();
  CreateButtons();

  if (const QScreen* s = screen()) {
    const QRect available = s->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
  }
}

frmMain::~frmMain() = default;

void frmMain::ShowCaption(const QString& version) { setWindowTitle(QString::fromLatin1(caption::kTitle) + version); }

void frmMain::ShowAnalysing() {
  cmdOpenFile->hide();
  cmdRestart->show();
  lblSouborL->setText(QString::fromLatin1(caption::kAnalysing));
  lblSouborL->show();
  lblSoubor->show();
}

void frmMain::ShowProgress(const QString& percent) {
  if (lblSoubor->text() != percent) lblSoubor->setText(percent);
}

void frmMain::paintEvent(QPaintEvent*) {
  // The picture at its own size from the top left, neither scaled nor
  // tiled; it is larger than the window, so its right and bottom edges are
  // cut off.
  QPainter painter(this);
  if (background_.isNull()) painter.fillRect(rect(), Qt::black);
  painter.drawPixmap(0, 0, background_);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* widget = static_cast<QWidget*>(watched);
    const QString tip = widget->toolTip();
    // These tool tips hold names from the log, and Qt would draw one that
    // looks like markup as markup: it is shown as written instead. The
    // tool tip itself stays plain text, which is what a screen reader reads.
    if (Qt::mightBeRichText(tip)) {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpacePre),
                         widget);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmMain::CreateShapesAndImage() {
  shpPozadi = new Shape(this);
  shpPozadi->setObjectName(QStringLiteral("shpPozadi"));
  shpPozadi->setGeometry(5, 94, 844, 529);
  shpPozadi->setFillColor(kDarkRed);
  shpPozadi->setOutlineColor(kWindowText);
  shpPozadi->setVisible(false);

  shpStin = new Shape(this);
  shpStin->setObjectName(QStringLiteral("shpStin"));
  shpStin->setGeometry(5, 6, 158, 87);
  shpStin->setFillColor(kMaroon);
  shpStin->setVisible(false);

  imgLevelshot = new ImageView(this);
  imgLevelshot->setObjectName(QStringLiteral("imgLevelshot"));
  imgLevelshot->setGeometry(8, 8, 152, 82);
  DefaultLevelshot = QPixmap(QStringLiteral(":/fragtally/levelshot_placeholder.jpg"));
  imgLevelshot->setPicture(DefaultLevelshot);
  imgLevelshot->setVisible(false);
}

void frmMain::CreateLabels() {
  const QPalette base = palette();
  const QFont bold11 = TahomaFont(11, true);
  const QFont regular9 = TahomaFont(9, false);
  const QPalette onPicture = LabelPalette(base, kLightGrey, QColor());
  const QPalette onMaroon = LabelPalette(base, kLightGrey, kMaroon);

  // Top band: a caption in front of each value.
  const auto summary = [&](const char* name, int left, int top, int width, const char* caption) {
    return MakeLabel(this, QString::fromLatin1(name), QRect(left, top, width, 17), QString::fromLatin1(caption), bold11,
                     onPicture, false, Qt::AlignLeft);
  };
  lblSouborL = summary("lblSouborL", 168, 8, 65, caption::kLogFile);
  // The progress caption "ANALYZING:" is a few pixels wider than the label
  // in the faces that stand in for Tahoma; letters set a little closer keep
  // its colon in view.
  QFont tight = bold11;
  tight.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
  lblSouborL->setFont(tight);
  lblSoubor = summary("lblSoubor", 248, 8, 450, caption::kSoubor);
  lblGameTypeL = summary("lblGameTypeL", 168, 24, 65, caption::kGame);
  lblGameInfo = summary("lblGameInfo", 248, 24, 450, caption::kGameInfo);
  lblMapname = summary("lblMapname", 168, 40, 65, caption::kMapname);
  lblGameInfoMapname = summary("lblGameInfoMapname", 248, 40, 450, caption::kGameInfoMapname);
  lblPocHracuL = summary("lblPocHracuL", 168, 56, 65, caption::kPlayers);
  lblPocHracu = summary("lblPocHracu", 248, 56, 450, caption::kPocHracu);
  lblTimeL = summary("lblTimeL", 168, 72, 65, caption::kTime);
  lblTime = summary("lblTime", 248, 72, 450, caption::kTimeValue);

  // Bottom band, between the two arrow buttons.
  lblHra = MakeLabel(this, QStringLiteral("lblHra"), QRect(64, 631, 721, 17), QString::fromLatin1(caption::kHra),
                     bold11, onPicture, false, Qt::AlignHCenter);

  // The table's header and rows lie in one transparent band, which is
  // hidden while their visibility changes: a control shown on a shown
  // window asks the X server where the mouse is, a round trip for each of
  // dozens of controls, while controls shown with their band do not.
  tableBand_ = new QWidget(this);
  tableBand_->setObjectName(QStringLiteral("tableRows"));
  tableBand_->setAccessibleName(QStringLiteral("Table"));
  tableBand_->setGeometry(kTableBand);
  const QPoint origin = kTableBand.topLeft();

  // Table header. The four number captions are a pixel taller than the
  // rows; they reach under the first row's text boxes.
  lblJmeno = MakeLabel(tableBand_, QStringLiteral("lblJmeno"), QRect(8, 96, 140, 16).translated(-origin),
                       QString::fromLatin1(caption::kName), regular9, onMaroon, true, Qt::AlignLeft);
  const auto header = [&](const char* name, int left, int width, const char* caption, const char* tip) {
    QLabel* label = MakeLabel(tableBand_, QString::fromLatin1(name), QRect(left, 96, width, 17).translated(-origin),
                              QString::fromLatin1(caption), regular9, onMaroon, true, Qt::AlignHCenter);
    label->setToolTip(QString::fromLatin1(tip));
    return label;
  };
  lblKills = header("lblKills", 730, 25, caption::kKills, fragtally::kKillsColumn.tip);
  lblDeaths = header("lblDeaths", 757, 25, caption::kDeaths, fragtally::kDeathsColumn.tip);
  lblScore = header("lblScore", 784, 25, caption::kScore, fragtally::kScoreColumn.tip);
  lblFPM = header("lblFPM", 811, 35, caption::kFPM, fragtally::kFpmColumn.tip);

  lblHrac.reserve(kTableRows);
  for (int k = 1; k <= kTableRows; ++k) {
    lblHrac.append(MakeLabel(tableBand_, Member("lblHrac", k),
                             QRect(ColumnLeft(k), 96, kCellWidth, 16).translated(-origin),
                             QString::fromLatin1(caption::kColumnNumber), regular9, onMaroon, true, Qt::AlignHCenter));
    lblHrac(k)->installEventFilter(this);
  }
}

void frmMain::CreateTableRows() {
  const QPalette base = palette();
  const QFont regular9 = TahomaFont(9, false);
  const QFont bold9 = TahomaFont(9, true);

  struct Column {
    ControlArray<QLineEdit>* array;
    const char* name;
    int left;
    int width;
    const QFont* font;
    QColor text;
    QColor evenBackground;  // odd rows are light grey
    Qt::Alignment align;
    const char* placeholder;
    const char* accessibleName;  // a box's place is its row's band, "Row 3"
  };
  const Column columns[] = {
      {&txtJmeno, "txtJmeno", 8, 140, &regular9, kWindowText, kWhite, Qt::AlignLeft, "12345678901234567890Dromlin",
       "Name"},
      {&txtKills, "txtKills", 730, 25, &bold9, kNavy, kWindowBackground, Qt::AlignHCenter, "K",
       fragtally::kKillsColumn.caption},
      {&txtDeaths, "txtDeaths", 757, 25, &bold9, kDarkGrey, kWindowBackground, Qt::AlignHCenter, "D",
       fragtally::kDeathsColumn.tip},
      {&txtScore, "txtScore", 784, 25, &bold9, kGreen, kWindowBackground, Qt::AlignHCenter, "S",
       fragtally::kScoreColumn.caption},
      {&txtFPM, "txtFPM", 811, 35, &bold9, kNavy, kWindowBackground, Qt::AlignHCenter, "S", fragtally::kFpmColumn.tip},
  };
  struct ColumnPalettes {
    QPalette odd, even;
  };
  std::vector<ColumnPalettes> palettes;
  for (const Column& column : columns) {
    palettes.push_back(
        {TextBoxPalette(base, column.text, kLightGrey), TextBoxPalette(base, column.text, column.evenBackground)});
    column.array->reserve(kTableRows);
  }
  const QPalette oddCell = LabelPalette(base, kWindowText, kLightGrey);
  const QPalette evenCell = LabelPalette(base, kWindowText, kWhite);
  lblFragy.reserve(kMatrixCells);

  // Each table row and its matrix row sit in a transparent band of their
  // own. Qt repaints siblings with a cost that grows with the square of
  // their number; a thousand cells side by side made every display of a
  // game take tens of milliseconds, in bands of 37 it is a few.
  for (int r = 1; r <= kTableRows; ++r) {
    auto* band = new QWidget(tableBand_);
    band->setObjectName(Member("tableRow", r));
    band->setAccessibleName(QStringLiteral("Row %1").arg(r));
    const QRect bandRect(8, RowTop(r), 838, kRowHeight);
    band->setGeometry(bandRect.translated(-kTableBand.topLeft()));
    const QPoint origin = bandRect.topLeft();

    // Matrix cell k is row (k - 1) / 32 + 1, column (k - 1) % 32 + 1; its
    // row colour follows the table row beside it.
    for (int c = 1; c <= kTableRows; ++c) {
      const int k = kTableRows * (r - 1) + c;
      lblFragy.append(MakeLabel<MatrixCell>(
          band, Member("lblFragy", k), QRect(ColumnLeft(c), RowTop(r), kCellWidth, kRowHeight).translated(-origin),
          QString(), regular9, r % 2 == 1 ? oddCell : evenCell, true, Qt::AlignHCenter));
    }
    for (size_t i = 0; i < std::size(columns); ++i) {
      const Column& column = columns[i];
      column.array->append(MakeTextBox(band, Member(column.name, r),
                                       QRect(column.left, RowTop(r), column.width, kRowHeight).translated(-origin),
                                       QString::fromLatin1(column.placeholder), *column.font,
                                       r % 2 == 1 ? palettes[i].odd : palettes[i].even, column.align));
      (*column.array)(r)->setAccessibleName(QString::fromLatin1(column.accessibleName));
    }
  }
  txtKills(1)->setText(QStringLiteral("999"));
  // Their tool tips name players (see eventFilter).
  for (QLabel* cell : lblFragy) cell->installEventFilter(this);
  for (QLineEdit* box : txtKills) box->installEventFilter(this);
  for (QLineEdit* box : txtDeaths) box->installEventFilter(this);
}

void frmMain::CreateButtons() {
  const QColor buttonFace = palette().color(QPalette::Button);

  // Created in Tab order: open, previous, next, restart.
  cmdOpenFile = MakeButton(this, QStringLiteral("cmdOpenFile"), QRect(16, 16, 150, 67), TahomaFont(13, true), kDarkRed,
                           QStringLiteral(":/fragtally/open.jpg"), QStringLiteral(":/fragtally/open_pressed.jpg"),
                           QStringLiteral("Open server log file"));
  cmdHraPred = MakeButton(this, QStringLiteral("cmdHraPred"), QRect(8, 629, 57, 28), TahomaFont(13, true), buttonFace,
                          QStringLiteral(":/fragtally/previous.jpg"), QString(), QStringLiteral("Previous game"));
  cmdHraDalsi = MakeButton(this, QStringLiteral("cmdHraDalsi"), QRect(790, 629, 57, 28), TahomaFont(13, true),
                           buttonFace, QStringLiteral(":/fragtally/next.jpg"), QString(), QStringLiteral("Next game"));
  cmdRestart = MakeButton(this, QStringLiteral("cmdRestart"), QRect(744, 16, 102, 67), TahomaFont(11, true), buttonFace,
                          QStringLiteral(":/fragtally/reset.jpg"), QStringLiteral(":/fragtally/reset_pressed.jpg"),
                          QStringLiteral("Restart program"));

  setTabOrder(cmdOpenFile, cmdHraPred);
  setTabOrder(cmdHraPred, cmdHraDalsi);
  setTabOrder(cmdHraDalsi, cmdRestart);

  cmdOpenFile->setVisible(true);
  cmdOpenFile->setFocus();
}
