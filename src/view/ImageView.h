#pragma once

// Shows a picture stretched to fill the whole widget, each direction on its
// own (the aspect ratio is not kept), whatever the picture's size.

#include <QPixmap>
#include <QWidget>

class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(QWidget* parent = nullptr);

  void setPicture(const QPixmap& picture);
  QPixmap picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};
