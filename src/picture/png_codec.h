// PNG files through libpng: any colour type and depth in, 8-bit RGB or gray out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "picture/rgb_image.h"
#include "picture/row_sink.h"

namespace plate::picture {

bool LooksLikePng(std::span<const std::uint8_t> bytes);

// Palette and gray images are expanded, 16-bit samples rounded to 8 bits, and an alpha channel
// composited over white, the colour of a frame before anything is drawn on it. Stored gamma and
// colour profiles are ignored: the samples are taken as they are, as a camera delivers them.
// Throws ImageError with libpng's reason for a damaged file.
// A chunk that claims more bytes than the file has left is refused before libpng reads it.
RgbImage DecodePng(std::span<const std::uint8_t> bytes);
// The same, the rows going to `sink` as they are decoded (an interlaced picture whole, at the end).
void DecodePngRows(std::span<const std::uint8_t> bytes, RowSink& sink);

// 8-bit RGB, not interlaced.
std::vector<std::uint8_t> EncodePng(const RgbImage& image);
// 8-bit gray from one sample per pixel, row-major.
std::vector<std::uint8_t> EncodeGrayPng(int width, int height, std::span<const std::uint8_t> grays);

}  // namespace plate::picture
