// The window's 24-bit bitmaps and the colour values in which a run reads and writes their pixels
// (red in bits 0-7, green in 8-15, blue in 16-23).
#pragma once

#include <QImage>

#include "plate/frame.h"

namespace app {

// A Format_RGB888 bitmap of the given size, every pixel white.
QImage WhiteBitmap(int width, int height);

// Pixel access on Format_RGB888 bitmaps; (x, y) must lie inside.
plate::ColorValue PixelColor(const QImage& bitmap, int x, int y);
void SetPixelColor(QImage& bitmap, int x, int y, plate::ColorValue color);

// All pixels of a FrameWidth x FrameHeight Format_RGB888 bitmap, row-major.
void ReadFrameColors(const QImage& bitmap, plate::ColorValue* out);
void WriteFrameColors(QImage& bitmap, const plate::ColorValue* colors);

}  // namespace app
