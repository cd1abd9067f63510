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

void ImageView::setOverlayBoxes(const QVector<QRect>& boxes) {
    overlayBoxes_ = boxes;
    update();
}

void ImageView::setOverlayText(const QString& text, QPoint topLeft) {
    overlayText_ = text;
    overlayPosition_ = topLeft;
    update();
}

void ImageView::clearOverlayText() {
    if (overlayText_.isEmpty()) return;
    overlayText_.clear();
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (hasPicture()) painter.drawImage(QPoint(0, 0), picture_);
    if (!overlayBoxes_.isEmpty()) {
        // Drawn on the screen only: the picture, which the save writes, stays as grabbed.
        painter.setPen(QPen(Qt::red, 2));
        painter.setBrush(Qt::NoBrush);
        for (const QRect& box : overlayBoxes_) painter.drawRect(box);
    }
    if (!overlayText_.isEmpty()) {
        // Text drawn on the window's surface keeps the window's font and an opaque window-colour
        // background, like a label.
        const QFontMetrics metrics(font());
        const QRect box(overlayPosition_, metrics.size(Qt::TextSingleLine, overlayText_));
        painter.fillRect(box, palette().window());
        painter.setPen(palette().windowText().color());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, overlayText_);
    }
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event->button(), event->position().toPoint());
}

}  // namespace app
