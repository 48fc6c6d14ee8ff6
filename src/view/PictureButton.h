#pragma once

// A push button whose face is a picture instead of a caption: the picture is
// centred on the face and clipped to it, and a second picture, when given,
// replaces it while the button is held down. Where the picture does not
// cover the face, the face colour shows. The tool tip doubles as the
// accessible name, since the button has no text of its own.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class PictureButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PictureButton(QWidget* parent = nullptr);

  void setPicture(const QPixmap& picture);
  QPixmap picture() const { return picture_; }
  // An empty pressed picture means the face keeps its picture while held.
  void setPressedPicture(const QPixmap& picture);
  QPixmap pressedPicture() const { return pressedPicture_; }
  void setFaceColor(const QColor& color);
  QColor faceColor() const { return faceColor_; }

  // The picture the face shows right now.
  const QPixmap& currentPicture() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QPixmap picture_;
  QPixmap pressedPicture_;
  QColor faceColor_;
};
