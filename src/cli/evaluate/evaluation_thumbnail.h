// The report's pictures: a small copy of the whole picture with the annotated plate and the found
// boxes drawn on it, and enlarged crops of single boxes, so that a plate can be seen at all.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "localize/box.h"
#include "picture/rgb_image.h"

namespace plate::cli {

inline constexpr int ThumbnailWidth = 320;
// A crop is scaled to fit CropWidth x CropHeight, enlarged at most MaxCropEnlargement times: a
// plate of 60 x 15 pixels is 19 x 5 in a thumbnail, and 156 x 39 in its crop.
inline constexpr int CropWidth = 156, CropHeight = 60;
inline constexpr double MaxCropEnlargement = 6;
// Colours of the report's legend.
inline constexpr std::uint8_t TruthColour[3] = {0, 200, 0};    // green
inline constexpr std::uint8_t FoundColour[3] = {230, 0, 200};  // magenta
// The report's pictures are photographs at quality 80 with 4:2:0 chroma: a 320-pixel-wide
// thumbnail of a street photograph takes about 20 KB, where a PNG took 120 KB, and the
// characters of a plate stay legible.
inline constexpr int ReportJpegQuality = 80;

// At most ThumbnailWidth wide, each pixel the average of the picture's pixels it covers (nearest
// sampling flickers, and costs a JPEG file more bytes); boxes given in the file's pixels of
// fileWidth x fileHeight, `pixels` possibly a reduced decoding: the truth in green, the found
// boxes in magenta, the best one thicker.
picture::RgbImage Thumbnail(const picture::RgbImage& pixels, int fileWidth, int fileHeight,
                            const std::optional<Box>& truth, const std::vector<Box>& plates);

// The part of the picture around `box` (file pixels, a sixth of its height added on every side,
// clipped to the picture), scaled to fit CropWidth x CropHeight (averaged when shrunk, bilinear
// when enlarged), with the box outlined in `colour`. None for an empty box.
std::optional<picture::RgbImage> PlateCrop(const picture::RgbImage& pixels, int fileWidth,
                                           int fileHeight, const Box& box,
                                           const std::uint8_t colour[3]);

}  // namespace plate::cli
