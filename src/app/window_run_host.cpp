#include "app/window_run_host.h"

#include <QLineEdit>

#include "app/Unit1.h"
#include "app/bitmap_pixels.h"
#include "app/regional_settings.h"
#include "camera/panel_grab.h"

namespace app {

// The measurement text is written over the window, not into Image1's picture, so the repaint that
// starts every run wipes it, whether the run then completes or stops with an error.
void WindowRunHost::repaint() {
    form_.Image1->clearOverlayText();
    form_.repaint();
}

std::string WindowRunHost::parameterText(plate::ParameterField field) {
    return form_.ParameterEdit(field)->text().toStdString();
}

plate::ConversionSettings WindowRunHost::settings() const { return RegionalSettings(); }

void WindowRunHost::grab() {
    form_.CaptureBitmap =
        camera::GrabWidget(*form_.Panel1, QSize(plate::FrameWidth, plate::FrameHeight));
}

void WindowRunHost::showFrame() {
    if (drawn_) form_.Image2->setPicture(form_.ResultBitmap);
    form_.Image1->setPicture(form_.CaptureBitmap);
}

plate::ColorValue WindowRunHost::pixel(int x, int y) const {
    return PixelColor(form_.CaptureBitmap, x, y);
}

void WindowRunHost::readFrame(plate::ColorValue* out) const {
    ReadFrameColors(form_.CaptureBitmap, out);
}

void WindowRunHost::setPixel(int x, int y, plate::ColorValue color) {
    SetPixelColor(form_.ResultBitmap, x, y, color);
    drawn_ = true;
}

void WindowRunHost::writeFrame(const plate::ColorValue* colors) {
    WriteFrameColors(form_.ResultBitmap, colors);
    drawn_ = true;
}

}  // namespace app
