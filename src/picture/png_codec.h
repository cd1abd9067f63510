// PNG files through libpng: any colour type and depth in, 8-bit RGB or gray out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "picture/rgb_image.h"

namespace plate::picture {

bool LooksLikePng(std::span<const std::uint8_t> bytes);

// Palette and gray images are expanded, 16-bit samples rounded to 8 bits, and an alpha channel
// composited over white, the colour of a frame before anything is drawn on it. Stored gamma and
// colour profiles are ignored: the samples are taken as they are, as a camera delivers them.
// Throws ImageError with libpng's reason for a damaged file.
RgbImage DecodePng(std::span<const std::uint8_t> bytes);

// 8-bit RGB, not interlaced.
std::vector<std::uint8_t> EncodePng(const RgbImage& image);
// 8-bit gray from one sample per pixel, row-major.
std::vector<std::uint8_t> EncodeGrayPng(int width, int height, std::span<const std::uint8_t> grays);

}  // namespace plate::picture
