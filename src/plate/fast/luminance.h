// Fast luminance conversion: the same gray levels as plate::ConvertLuminance, bit for bit.
#pragma once

#include <cstdint>

#include "plate/fast/simd_level.h"
#include "plate/frame.h"

namespace plate::fast {

// The luminance sum R x 0.299 + G x 0.587 + B x 0.114 + 0.5 is exact in extended precision: the
// three coefficients are doubles whose last bits weigh 2^-54, 2^-53 and 2^-56, so every term and
// every partial sum is an integer multiple of 2^-56 below 2^8, which the 64-bit significand holds
// exactly. The stored double is therefore that exact sum rounded once, which 64-bit integer
// arithmetic computes: S = R x RedUnits + G x GreenUnits + B x BlueUnits + 2^55, L = S x 2^-56.
inline constexpr std::uint64_t RedUnits = static_cast<std::uint64_t>(0.299 * 0x1p56);
inline constexpr std::uint64_t GreenUnits = static_cast<std::uint64_t>(0.587 * 0x1p56);
inline constexpr std::uint64_t BlueUnits = static_cast<std::uint64_t>(0.114 * 0x1p56);
inline constexpr std::uint64_t HalfUnits = std::uint64_t{1} << 55;
static_assert(RedUnits * 0x1p-56 == 0.299 && GreenUnits * 0x1p-56 == 0.587 &&
              BlueUnits * 0x1p-56 == 0.114);

// The gray level of every pixel of `colors` (PlaneSize colour values, row-major) into WorkPlane
// and GrayPlane.
void ConvertLuminance(const ColorValue* colors, double* WorkPlane, double* GrayPlane,
                      SimdLevel level);

// The same for `count` colours into one output, for the exhaustive check over all colours.
void LuminanceOfColors(const ColorValue* colors, std::size_t count, double* out, SimdLevel level);

}  // namespace plate::fast
