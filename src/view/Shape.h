#pragma once

// A filled rectangle with an optional 1 px outline. It only decorates: mouse
// events pass through to whatever lies below.

#include <QColor>
#include <QWidget>

class Shape : public QWidget {
  Q_OBJECT

 public:
  explicit Shape(QWidget* parent = nullptr);

  void setFillColor(const QColor& color);
  QColor fillColor() const { return fill_; }
  // An invalid colour (the default) means no outline.
  void setOutlineColor(const QColor& color);
  QColor outlineColor() const { return outline_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_ = Qt::white;
  QColor outline_;
};
