/*
 * Renders a widget off screen at 32 bits per pixel, then repacks the picture to 24.
 */
#include "camera/panel_grab.h"

#include <QWidget>

namespace camera {

QImage GrabWidget(QWidget& widget, QSize size) {
    QImage canvas(size, QImage::Format_RGB32);
    // A new QImage is uninitialised; pixels left unpainted keep this colour.
    canvas.fill(widget.palette().window().color());
    widget.render(&canvas, QPoint(), QRegion(QRect(QPoint(), size)),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return canvas.convertToFormat(QImage::Format_RGB888);
}

}  // namespace camera
