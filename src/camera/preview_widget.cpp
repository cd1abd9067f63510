#include "camera/preview_widget.h"

#include <QPainter>

namespace camera {

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CaptureWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void PreviewWidget::showFrame(const QImage& frame) {
    frame_ = frame;
    if (isHidden()) show();
    update();
    emit frameShown(frame_);
}

void PreviewWidget::clearFrame() {
    frame_ = QImage();
    hide();
    emit frameCleared();
}

void PreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A frame smaller than the widget leaves the rest black, as a capture window shows it.
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(QPoint(0, 0), frame_);
}

}  // namespace camera
