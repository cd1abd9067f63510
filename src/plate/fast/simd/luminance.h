// Vector luminance: the integer sum of plate/fast/luminance.h, W pixels at a time.
#pragma once

#include "plate/fast/simd/vec.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

// S = High x 2^32 + Low, where High (the three products with the coefficients' upper 32 bits,
// plus 2^55 / 2^32) stays below 2^32 and Low (the products with their lower 32 bits) below 2^42.
// Both convert to doubles exactly, and L = High x 2^-24 + Low x 2^-56 rounds once.
inline VD LuminanceOf(VC colors) {
    const VU c = __builtin_convertvector(colors, VU);
    const VU byte = VU{} + 0xFF;
    const VU r = c & byte, g = (c >> 8) & byte, b = (c >> 16) & byte;
    const VU high = MulLow32(r, VU{} + (RedUnits >> 32)) + MulLow32(g, VU{} + (GreenUnits >> 32)) +
                    MulLow32(b, VU{} + (BlueUnits >> 32)) + (HalfUnits >> 32);
    const VU low = MulLow32(r, VU{} + (RedUnits & 0xFFFFFFFFu)) +
                   MulLow32(g, VU{} + (GreenUnits & 0xFFFFFFFFu)) +
                   MulLow32(b, VU{} + (BlueUnits & 0xFFFFFFFFu));
    // x | 2^52 read as a double is 2^52 + x for x < 2^52; subtracting 2^52 is exact.
    const VU twoTo52Bits = VU{} + 0x4330000000000000u;
    const VD highD = reinterpret_cast<VD>(high | twoTo52Bits) - 0x1p52;
    const VD lowD = reinterpret_cast<VD>(low | twoTo52Bits) - 0x1p52;
    return highD * 0x1p-24 + lowD * 0x1p-56;
}

// Writes the gray levels into `out` and, when `copy` is not null, into `copy` as well.
inline void LuminanceOfColorsVec(const ColorValue* colors, std::size_t count, double* out,
                                 double* copy) {
    std::size_t i = 0;
    for (; i + W <= count; i += W) {
        const VD gray = LuminanceOf(Load<VC>(colors + i));
        StoreD(out + i, gray);
        if (copy) StoreD(copy + i, gray);
    }
    if (i < count) {
        ColorValue rest[W] = {};
        double values[W];
        for (std::size_t k = i; k < count; ++k) rest[k - i] = colors[k];
        StoreD(values, LuminanceOf(Load<VC>(rest)));
        for (std::size_t k = i; k < count; ++k) {
            out[k] = values[k - i];
            if (copy) copy[k] = values[k - i];
        }
    }
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
