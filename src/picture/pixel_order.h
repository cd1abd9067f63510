// Reordering a row's colour samples: the BMP file's blue, green, red into the red, green, blue
// of the decoders' rows, and those into the frame's colour values. Every picture goes through
// one of them for each of its pixels, so they use byte shuffles where the processor has them.
#pragma once

#include <cstdint>

#include "plate/frame.h"

namespace plate::picture {

// `pixels` samples of three bytes; `bgr` and `rgb` do not overlap.
void BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, int pixels);
void PackRgb(const std::uint8_t* rgb, ColorValue* colors, int pixels);

namespace avx2 {
// From the first pixel on as far as whole vectors go; the number of pixels done.
int BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, int pixels);
int PackRgb(const std::uint8_t* rgb, ColorValue* colors, int pixels);
}  // namespace avx2

}  // namespace plate::picture
