// Boxes drawn into the command line's pictures: the result image of the finder and the
// evaluation report's thumbnails.
#pragma once

#include <cstdint>

#include "localize/box.h"
#include "picture/rgb_image.h"

namespace plate::cli {

// The outline of `box` (exclusive far corners) in the colour `rgb`: its outermost pixels, and
// `thickness` - 1 more rings around them outside; what falls outside the image is left out.
void DrawOutline(picture::RgbImage& image, const Box& box, const std::uint8_t rgb[3],
                 int thickness);

}  // namespace plate::cli
