// An image control of the window: paints its picture unscaled from the top-left corner (nothing
// until it has one) and reports mouse presses in its own coordinates. A line of text can be drawn
// over it, opaque on the window colour, until the next picture or a repaint of the window by a run
// takes it away.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>
#include <vector>

#include "app/box_labels.h"

namespace app {

class ImageView : public QWidget {
    Q_OBJECT
  public:
    explicit ImageView(QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }
    // Shows the picture; the overlay text goes with the old picture.
    void setPicture(const QImage& picture);

    void setOverlayText(const QString& text, QPoint topLeft);
    // Takes the text away, as a repaint of the window wipes what was written over it.
    void clearOverlayText();
    const QString& overlayText() const { return overlayText_; }

    // Boxes framed over the picture with their labels (the places a localizer found, best
    // first, drawn as the live overlay draws them), until the next picture.
    void setOverlayBoxes(std::vector<LabelledBox> boxes);
    QVector<QRect> overlayBoxes() const;
    const std::vector<LabelledBox>& labelledBoxes() const { return overlayBoxes_; }
    QPoint overlayPosition() const { return overlayPosition_; }

  signals:
    void mousePressed(Qt::MouseButton button, QPoint position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QImage picture_;
    QString overlayText_;
    QPoint overlayPosition_;
    std::vector<LabelledBox> overlayBoxes_;
};

}  // namespace app
