/*
 * Connects a run's pixel operations to the window's two bitmaps: reads come from the capture as
 * the last grab left it, and writes go to the result. Either kind of write sets drawn_, which
 * showFrame passes to the window. Nothing here clears that flag, so it stays set for the host's
 * lifetime.
 */
#include "app/window_run_host.h"

#include "app/bitmap_pixels.h"
#include "app/regional_settings.h"
#include "camera/panel_grab.h"

namespace app {

plate::ConversionSettings WindowRunHost::settings() const { return RegionalSettings(); }

void WindowRunHost::grab() {
    view_.capture = camera::GrabWidget(view_.panel, QSize(plate::FrameWidth, plate::FrameHeight));
}

plate::ColorValue WindowRunHost::pixel(int x, int y) const {
    return PixelColor(view_.capture, x, y);
}

void WindowRunHost::readFrame(plate::ColorValue* out) const { ReadFrameColors(view_.capture, out); }

void WindowRunHost::setPixel(int x, int y, plate::ColorValue color) {
    SetPixelColor(view_.result, x, y, color);
    drawn_ = true;
}

void WindowRunHost::writeFrame(const plate::ColorValue* colors) {
    WriteFrameColors(view_.result, colors);
    drawn_ = true;
}

}  // namespace app
