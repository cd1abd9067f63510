// JPEG files for the evaluation report: its thumbnails and plate crops are photographs, which
// JPEG holds in a fraction of PNG's bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/rgb_image.h"

namespace plate::cli {

// Quality 80 with 4:2:0 chroma: a 320-pixel-wide thumbnail of a street photograph takes about
// 20 KB, where a PNG took 120 KB, and the characters of a plate stay legible.
inline constexpr int ReportJpegQuality = 80;

// The image as a baseline JPEG file (libjpeg, optimised Huffman tables). Throws
// picture::ImageError for an image without pixels or when libjpeg fails.
std::vector<std::uint8_t> EncodeJpeg(const picture::RgbImage& image,
                                     int quality = ReportJpegQuality);

}  // namespace plate::cli
