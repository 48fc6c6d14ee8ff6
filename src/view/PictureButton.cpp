#include "PictureButton.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent), faceColor_(palette().color(QPalette::Button)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureButton::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void PictureButton::setPressedPicture(const QPixmap& picture) {
  pressedPicture_ = picture;
  update();
}

void PictureButton::setFaceColor(const QColor& color) {
  faceColor_ = color;
  update();
}

const QPixmap& PictureButton::currentPicture() const {
  return isDown() && !pressedPicture_.isNull() ? pressedPicture_ : picture_;
}

QSize PictureButton::sizeHint() const {
  return picture_.isNull() ? QSize(75, 23) : picture_.deviceIndependentSize().toSize();
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), faceColor_);

  const QPixmap& face = currentPicture();
  if (!face.isNull()) {
    // Centred; a picture larger than the face loses equal parts on both
    // sides, which the painter clips to the widget.
    const QSize size = face.deviceIndependentSize().toSize();
    painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, face);
  }

  if (hasFocus()) {
    // A thin dotted frame just inside the edge, light enough to be seen on
    // the dark pictures.
    QPen pen(QColor(224, 224, 224), 1, Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
  }
}

bool PictureButton::event(QEvent* event) {
  if (event->type() == QEvent::ToolTipChange) {
    setAccessibleName(toolTip());
  }
  return QAbstractButton::event(event);
}
