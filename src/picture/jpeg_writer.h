// JPEG files of the command line's pictures: photographs, which JPEG holds in a fraction of PNG's
// bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/rgb_image.h"

namespace plate::picture {

// High enough that thin box outlines and their labels keep sharp edges.
inline constexpr int DefaultJpegQuality = 90;

// The image as a baseline JPEG file (libjpeg, optimised Huffman tables). Throws ImageError for an
// image without pixels or when libjpeg fails.
std::vector<std::uint8_t> EncodeJpeg(const RgbImage& image, int quality = DefaultJpegQuality);

}  // namespace plate::picture
