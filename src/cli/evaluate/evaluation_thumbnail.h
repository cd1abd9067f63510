// A small copy of a picture with the annotated plate and the found boxes drawn on it.
#pragma once

#include <optional>
#include <vector>

#include "cli/evaluate/evaluation.h"
#include "picture/rgb_image.h"

namespace plate::cli {

inline constexpr int ThumbnailWidth = 320;
// Colours of the report's legend.
inline constexpr std::uint8_t TruthColour[3] = {0, 200, 0};    // green
inline constexpr std::uint8_t FoundColour[3] = {230, 0, 200};  // magenta

// At most ThumbnailWidth wide (nearest sample), boxes given in the file's pixels of
// fileWidth x fileHeight: the truth in green, the found boxes in magenta, the best one thicker.
picture::RgbImage Thumbnail(const picture::RgbImage& pixels, int fileWidth, int fileHeight,
                            const std::optional<Box>& truth,
                            const std::vector<Box>& plates);

}  // namespace plate::cli
