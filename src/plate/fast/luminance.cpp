/*
 * Turns packed colours into double gray levels with fixed-point integer sums. Both entry points go
 * through one dispatcher, which takes the level's vector kernel if the table has one and the
 * scalar loop otherwise.
 */
#include "plate/fast/luminance.h"

#include "plate/fast/simd/kernel_table.h"

namespace plate::fast {

namespace {
void ScalarLuminance(const ColorValue* colors, std::size_t count, double* out, double* copy) {
    for (std::size_t i = 0; i < count; ++i) {
        const ColorValue c = colors[i];
        // White gives about 255.5 x 2^56, just below 2^64: the sum fits an unsigned 64-bit integer
        // but would overflow a signed one.
        const std::uint64_t units =
            RedOf(c) * RedUnits + GreenOf(c) * GreenUnits + BlueOf(c) * BlueUnits + HalfUnits;
        // The unsigned conversion rounds to nearest, and scaling by a power of two is exact.
        out[i] = static_cast<double>(units) * 0x1p-56;
        // `copy` is null when the caller wants a single output.
        if (copy) copy[i] = out[i];
    }
}

void Convert(const ColorValue* colors, std::size_t count, double* out, double* copy,
             SimdLevel level) {
    if (const auto kernel = KernelsOf(level).LuminanceOfColors)
        return kernel(colors, count, out, copy);
    ScalarLuminance(colors, count, out, copy);
}
}  // namespace

void LuminanceOfColors(const ColorValue* colors, std::size_t count, double* out, SimdLevel level) {
    Convert(colors, count, out, nullptr, level);
}

void ConvertLuminance(const ColorValue* colors, double* WorkPlane, double* GrayPlane,
                      SimdLevel level) {
    Convert(colors, PlaneSize, WorkPlane, GrayPlane, level);
}

}  // namespace plate::fast
