/*
 * Default bodies for hosts that offer only single-pixel access: whole frames go row by row through
 * pixel() and setPixel(), and field texts go to the shared conversion functions.
 */
#include "plate/run_host.h"

namespace plate {

void FrameReader::readFrame(ColorValue* out) const {
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) *out++ = pixel(x, y);
}

void ResultWriter::writeFrame(const ColorValue* colors) {
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) setPixel(x, y, *colors++);
}

long double RunHost::convertFloat(const std::string& text) { return StrToFloat(text, settings()); }

std::int32_t RunHost::convertInt(const std::string& text) { return StrToInt(text); }

}  // namespace plate
