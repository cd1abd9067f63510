/*
 * Keeps a picture, boxes and one line of text, and paints them in that order when Qt asks. The
 * setters store their value and call update(), so several changes in a row can share one repaint.
 * A new picture drops both overlays, so boxes and text have to be set after it.
 */
#include "app/image_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace app {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

void ImageView::setPicture(const QImage& picture) {
    picture_ = picture;
    overlayText_.clear();
    overlayBoxes_.clear();
    update();
}

void ImageView::setOverlayBoxes(std::vector<LabelledBox> boxes) {
    overlayBoxes_ = std::move(boxes);
    update();
}

QVector<QRect> ImageView::overlayBoxes() const {
    QVector<QRect> rects;
    for (const LabelledBox& labelled : overlayBoxes_)
        rects.push_back(
            QRect(labelled.box.x0, labelled.box.y0, labelled.box.width(), labelled.box.height()));
    return rects;
}

void ImageView::setOverlayText(const QString& text, QPoint topLeft) {
    overlayText_ = text;
    overlayPosition_ = topLeft;
    update();
}

void ImageView::clearOverlayText() {
    // With no text there is nothing to wipe, so no repaint is asked for.
    if (overlayText_.isEmpty()) return;
    overlayText_.clear();
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (hasPicture()) painter.drawImage(QPoint(0, 0), picture_);
    // Drawn on the screen only: the picture, which the save writes, stays as grabbed.
    if (!overlayBoxes_.empty())
        PaintLabelledBoxes(painter, overlayBoxes_, QRect(QPoint(0, 0), picture_.size()));
    if (!overlayText_.isEmpty()) {
        // Text drawn on the window's surface keeps the window's font and an opaque window-colour
        // background, like a label.
        const QFontMetrics metrics(font());
        // The background is as large as the measured text, which fits because a painter on a
        // widget starts with that widget's font.
        const QRect box(overlayPosition_, metrics.size(Qt::TextSingleLine, overlayText_));
        painter.fillRect(box, palette().window());
        painter.setPen(palette().windowText().color());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, overlayText_);
    }
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    // The picture is drawn unscaled from (0, 0), so a position inside it is also its pixel;
    // presses beyond its edge are reported too.
    emit mousePressed(event->button(), event->position().toPoint());
}

}  // namespace app
