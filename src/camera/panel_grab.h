// The grab: what a widget shows, as a 24-bit picture.
#pragma once

#include <QImage>
#include <QSize>

class QWidget;

namespace camera {

// Renders the top-left `size` pixels of the widget, as it shows them with its children (the
// preview, when it has a frame; the widget's own face otherwise), into a Format_RGB888 image,
// one widget pixel per image pixel whatever the screen's scale.
QImage GrabWidget(QWidget& widget, QSize size);

}  // namespace camera
