/*
 * Keeps one pixmap and paints it over the whole widget; nothing is painted while the pixmap is
 * null.
 */
#include "ImageView.h"

#include <QPainter>

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

void ImageView::setPicture(const QPixmap& picture) {
  picture_ = picture;
  // An empty view lets whatever lies below show through.
  setAttribute(Qt::WA_OpaquePaintEvent, !picture_.isNull());
  update();
}

void ImageView::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  // Smooth filtering matters because drawing into rect() scales the picture whenever its size
  // differs from the widget's.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), picture_);
}
