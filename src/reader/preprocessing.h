// From a box in a picture to the model's input: the crop, its fixed size, its contrast stretch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "finder/gray_view.h"
#include "localize/box.h"

namespace plate::reader {

// The model's input: one gray plane of InputHeight rows of InputWidth values in 0..1.
inline constexpr int InputWidth = 128;
inline constexpr int InputHeight = 32;

// The smallest crop that is read, in each direction; a smaller one gives an empty reading.
inline constexpr int SmallestCropSide = 2;

// The part of a width x height picture that is read for `box`. With `widen`, the box grows by a
// tenth of its width on the left and on the right and a tenth of its height above and below
// (each edge rounded to the nearest pixel, halves to even): a localizer's box may be the row
// of characters only, and a character cut at the edge is lost. Then it is clipped to the
// picture. Empty when the box is empty, lies outside the picture, or leaves less than
// SmallestCropSide pixels in either direction.
Box ReadingCrop(int width, int height, const Box& box, bool widen);

// The contrast stretch between the values' 2nd and 98th percentiles: lo is the smallest v with
// at least ceil(2 n / 100) of the n values <= v, hi the smallest with at least ceil(98 n / 100);
// out[i] = clamp((values[i] - lo) / max(hi - lo, 1), 0, 1) in float. For the model's 4096
// values the counts are 82 and 4015. n >= 1.
void StretchPercentiles(const std::uint8_t* values, std::size_t n, float* out);

}  // namespace plate::reader
