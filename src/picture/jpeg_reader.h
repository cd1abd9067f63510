// JPEG files through libjpeg, optionally decoded at a reduced scale with the decoder's own DCT
// scaling, which skips most of the work for photographs far larger than the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "picture/rgb_image.h"
#include "picture/row_sink.h"

namespace plate::picture {

bool LooksLikeJpeg(std::span<const std::uint8_t> bytes);

// The smallest size a reduced decoding may give: at least this many columns and rows.
struct ScaleFloor {
    int width = 0;
    int height = 0;
};

// The decoder scales by k / 8 to ceil(width * k / 8) x ceil(height * k / 8). Only the halving
// scales 1/2, 1/4 and 1/8 are used: libjpeg has fast code for them, while the others measured
// no faster than a full-size decoding.
// The result is the smallest k of 1, 2 and 4 whose size still reaches `floor` in both
// directions, or 8 (full size) when none does.
int JpegScaleEighths(int width, int height, ScaleFloor floor);

// Gray, YCbCr, RGB and CMYK (Adobe's inverted form) files; progressive ones too. Without `floor`
// the file is decoded at full size. A file that ends early is refused rather than shown with the
// decoder's gray filling. Throws ImageError.
DecodedImage DecodeJpeg(std::span<const std::uint8_t> bytes,
                        std::optional<ScaleFloor> floor = std::nullopt);
// The same, the rows going to `sink` as they are decoded.
void DecodeJpegRows(std::span<const std::uint8_t> bytes, std::optional<ScaleFloor> floor,
                    RowSink& sink);

}  // namespace plate::picture
