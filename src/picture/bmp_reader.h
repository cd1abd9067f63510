// Windows bitmap files: uncompressed 1, 4 and 8 bits per pixel with a colour table, 16 and 32 bits
// with or without bit-field masks, and 24 bits; bottom-up or top-down rows; the old 12-byte core
// header as well as the 40-byte and later information headers.
#pragma once

#include <cstdint>
#include <span>

#include "picture/rgb_image.h"
#include "picture/row_sink.h"

namespace plate::picture {

bool LooksLikeBmp(std::span<const std::uint8_t> bytes);

// Throws ImageError for run-length compressed, truncated or malformed files. An alpha channel
// is ignored, as the frame has none.
RgbImage DecodeBmp(std::span<const std::uint8_t> bytes);
// The same, the rows going to `sink` top to bottom.
void DecodeBmpRows(std::span<const std::uint8_t> bytes, RowSink& sink);

}  // namespace plate::picture
