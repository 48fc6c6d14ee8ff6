/*
 * Paints a fill and, only when the outline colour is valid, a cosmetic 1 px frame over it.
 */
#include "Shape.h"

#include <QPainter>

Shape::Shape(QWidget* parent) : QWidget(parent) {
  // Mouse events reach whatever lies below; the opaque flag lets Qt skip erasing, since fillRect
  // covers every pixel.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void Shape::setFillColor(const QColor& color) {
  fill_ = color;
  update();
}

void Shape::setOutlineColor(const QColor& color) {
  outline_ = color;
  update();
}

void Shape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fill_);
  if (outline_.isValid()) {
    QPen pen(outline_, 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inside the rectangle, so the outline is part of the shape's size.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}
