/*
 * Copies pixels between Format_RGB888 images, whose bytes run red, green, blue, and packed colour
 * values, one pixel or one whole frame at a time. The row's address is asked for anew on each row
 * because QImage pads rows to a multiple of 4 bytes: 5 pixels take 15 bytes but the next row
 * starts at byte 16.
 */
#include "app/bitmap_pixels.h"

namespace app {

QImage WhiteBitmap(int width, int height) {
    QImage bitmap(width, height, QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    return bitmap;
}

plate::ColorValue PixelColor(const QImage& bitmap, int x, int y) {
    const uchar* p = bitmap.constScanLine(y) + 3 * x;
    return plate::MakeColor(p[0], p[1], p[2]);
}

void SetPixelColor(QImage& bitmap, int x, int y, plate::ColorValue color) {
    // scanLine() detaches, so an image that shares its pixels with a copy leaves that copy
    // unchanged.
    uchar* p = bitmap.scanLine(y) + 3 * x;
    p[0] = static_cast<uchar>(plate::RedOf(color));
    p[1] = static_cast<uchar>(plate::GreenOf(color));
    p[2] = static_cast<uchar>(plate::BlueOf(color));
}

void ReadFrameColors(const QImage& bitmap, plate::ColorValue* out) {
    for (int y = 0; y < plate::FrameHeight; ++y) {
        const uchar* p = bitmap.constScanLine(y);
        for (int x = 0; x < plate::FrameWidth; ++x, p += 3)
            *out++ = plate::MakeColor(p[0], p[1], p[2]);
    }
}

void WriteFrameColors(QImage& bitmap, const plate::ColorValue* colors) {
    for (int y = 0; y < plate::FrameHeight; ++y) {
        uchar* p = bitmap.scanLine(y);
        for (int x = 0; x < plate::FrameWidth; ++x, p += 3) {
            const plate::ColorValue c = *colors++;
            p[0] = static_cast<uchar>(plate::RedOf(c));
            p[1] = static_cast<uchar>(plate::GreenOf(c));
            p[2] = static_cast<uchar>(plate::BlueOf(c));
        }
    }
}

}  // namespace app
