// The pictures plate-localize writes of the plates it found at a picture's own size: the result
// image with every plate framed and labelled, and each plate's crop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "localize/box.h"
#include "picture/rgb_image.h"
#include "reader/reading.h"

namespace plate::cli {

// What a plate's label says: its box confidence when there is one ("87%"), its text and the
// text's confidence when it was read ("ABC1234 0.93"); the score when neither is known.
std::string PlateLabel(const Box& box, std::optional<double> confidence,
                       const reader::Reading* reading);

// The picture with each plate's outline, thick enough to see on a photograph (a 250th of its
// smaller side, at least 3 pixels), the best plate in green and the others in yellow, each
// with its label on a band of its colour above the box (below it at the top edge). `labels`
// holds one per plate (or none: no labels). The best is drawn last, over the others.
void MarkPlates(picture::RgbImage& picture, const std::vector<Box>& plates,
                const std::vector<std::string>& labels);

// The box's pixels of the picture (clipped to it); an image without pixels when nothing is left.
picture::RgbImage CropOf(const picture::RgbImage& picture, const Box& box);

}  // namespace plate::cli
