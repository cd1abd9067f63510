/*
 * Builds a bitmap file in memory from an image, first converting it to RGB888. The Put helpers
 * write little-endian values and advance a shared cursor, so the order of the calls is the file
 * layout, and after the last header field the cursor stands at the first pixel row.
 */
#include "app/bmp_writer.h"

#include <QtEndian>

namespace app {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int PixelOffset = FileHeaderSize + InfoHeaderSize;

void Put16(char*& at, quint16 value) {
    qToLittleEndian(value, at);
    at += 2;
}
void Put32(char*& at, quint32 value) {
    qToLittleEndian(value, at);
    at += 4;
}

}  // namespace

QByteArray EncodeBmp24(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    // Rounds up to a multiple of 4: a width of 5 gives 15 bytes, padded to 16, while 384 gives
    // 1152, unchanged.
    const qsizetype rowSize = (qsizetype{width} * 3 + 3) / 4 * 4;
    const qsizetype pixelBytes = rowSize * height;

    QByteArray file(PixelOffset + pixelBytes, '\0');
    char* at = file.data();
    *at++ = 'B';
    *at++ = 'M';
    Put32(at, static_cast<quint32>(file.size()));
    Put16(at, 0);
    Put16(at, 0);
    Put32(at, PixelOffset);

    Put32(at, InfoHeaderSize);
    Put32(at, static_cast<quint32>(width));
    Put32(at, static_cast<quint32>(height));
    Put16(at, 1);   // planes
    Put16(at, 24);  // bits per pixel
    Put32(at, 0);   // no compression
    Put32(at, static_cast<quint32>(pixelBytes));
    Put32(at, 0);  // horizontal resolution
    Put32(at, 0);  // vertical resolution
    Put32(at, 0);  // colours used
    Put32(at, 0);  // important colours

    for (int y = height - 1; y >= 0; --y) {
        const uchar* in = rgb.constScanLine(y);
        // A separate pointer, since the pixels may end before the padded row does.
        char* out = at;
        for (int x = 0; x < width; ++x, in += 3) {
            *out++ = static_cast<char>(in[2]);
            *out++ = static_cast<char>(in[1]);
            *out++ = static_cast<char>(in[0]);
        }
        at += rowSize;  // the padding stays zero
    }
    return file;
}

}  // namespace app
