#include "camera/preview_widget.h"

#include <QPaintEvent>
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

void PreviewWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // A frame smaller than the widget leaves the rest black, as a capture window shows it. Only
    // what an opaque frame leaves uncovered is filled: its own part would be written twice, 30
    // times a second. The painter is clipped to what needs repainting.
    QRegion black = event->region();
    if (!frame_.hasAlphaChannel()) black -= QRect(QPoint(0, 0), frame_.size());
    for (const QRect& part : black) painter.fillRect(part, Qt::black);
    painter.drawImage(QPoint(0, 0), frame_);
}

}  // namespace camera
