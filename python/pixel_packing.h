// Between an array's packed pixels (three or four samples each) and the engine's colour values
// (red in the low byte, bits 24-31 zero): the two loops that every 384 x 288 array and every
// result image go through. With SSSE3 four pixels at a time, the same values as the plain loops.
#pragma once

#include <cstdint>

#include "plate/frame.h"
#include "python/array_image.h"

namespace plate::python {

// `pixels` pixels of `channels` (3 or 4; a fourth sample is ignored) samples in `order`.
void PackPixels(const std::uint8_t* samples, int channels, ChannelOrder order, ColorValue* colors,
                int pixels);
// `pixels` colour values as three samples each in `order`.
void UnpackColors(const ColorValue* colors, ChannelOrder order, std::uint8_t* samples, int pixels);

// The plain loops, for processors without SSSE3 and for the tests.
namespace scalar {
void PackPixels(const std::uint8_t* samples, int channels, ChannelOrder order, ColorValue* colors,
                int pixels);
void UnpackColors(const ColorValue* colors, ChannelOrder order, std::uint8_t* samples, int pixels);
}  // namespace scalar

}  // namespace plate::python
