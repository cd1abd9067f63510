// The bytes of a 24-bit Windows bitmap file.
#pragma once

#include <QByteArray>
#include <QImage>

namespace app {

// A 14-byte file header ("BM", file size, two zero words, pixel offset 54) and a 40-byte
// information header (width, positive height so that rows run bottom-up, 1 plane, 24 bits, no
// compression, the pixel data size, zero resolutions and colour counts), no colour table, then
// the rows from the bottom one up, blue, green, red per pixel, each row padded with zeros to a
// multiple of 4 bytes. 384 x 288 gives 331,830 bytes.
QByteArray EncodeBmp24(const QImage& image);

}  // namespace app
