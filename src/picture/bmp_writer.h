// Windows bitmap files as the desktop program saves them: the 14-byte file header, the 40-byte
// information header (positive height, so rows are stored bottom-up; 24 bits per pixel; no
// compression; resolution and colour counts 0), no colour table, then the rows in the order blue,
// green, red, each padded to a multiple of 4 bytes. 384 x 288 gives 331,830 bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/rgb_image.h"

namespace plate::picture {

std::vector<std::uint8_t> EncodeBmp(const RgbImage& image);

}  // namespace plate::picture
