// Vector luminance: the integer sum of plate/fast/luminance.h, W pixels at a time.
#pragma once

#include "plate/fast/simd/vec.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

// Each coefficient c (a multiple of 2^-56 below 1) splits into a part on the 2^-45 grid and a
// rest below 2^-45: c = c_high + c_low. A colour byte times c_high is a multiple of 2^-45 below
// 2^8, and the three such products plus 0.5 stay below 2^8 on that grid: 53 bits, so every step of
// High = R c_high + G c_high' + B c_high'' + 0.5 is exact, fused or not. The low products are
// multiples of 2^-56 below 2^-37, so Low is exact as well, and L = High + Low rounds the exact
// sum S x 2^-56 once, as the integer form does.
inline constexpr double HighPart(std::uint64_t units) {
    return static_cast<double>(units >> 11 << 11) * 0x1p-56;
}
inline constexpr double LowPart(std::uint64_t units) {
    return static_cast<double>(units & 0x7FF) * 0x1p-56;
}
static_assert(HighPart(RedUnits) + LowPart(RedUnits) == 0.299 &&
              HighPart(GreenUnits) + LowPart(GreenUnits) == 0.587 &&
              HighPart(BlueUnits) + LowPart(BlueUnits) == 0.114);

// Bytes as signed 32-bit integers, which convert to doubles in one instruction at every width.
// (Spelled out for AVX-512: the generic conversion is compiled as two halves and a shuffle.)
inline VD BytesToDoubles(VN bytes) {
#if PLATE_SIMD_WIDTH == 8
    return reinterpret_cast<VD>(_mm512_cvtepi32_pd(reinterpret_cast<__m256i>(bytes)));
#else
    return __builtin_convertvector(bytes, VD);
#endif
}

inline VD LuminanceOf(VC colors) {
    const VN c = reinterpret_cast<VN>(colors), byte = VN{} + 0xFF;
    const VD r = BytesToDoubles(c & byte);
    const VD g = BytesToDoubles((c >> 8) & byte);
    const VD b = BytesToDoubles((c >> 16) & byte);
    const VD high = FusedMultiplyAdd(
        r, Splat(HighPart(RedUnits)),
        FusedMultiplyAdd(g, Splat(HighPart(GreenUnits)),
                         FusedMultiplyAdd(b, Splat(HighPart(BlueUnits)), Splat(0.5))));
    const VD low =
        FusedMultiplyAdd(r, Splat(LowPart(RedUnits)),
                         FusedMultiplyAdd(g, Splat(LowPart(GreenUnits)), b * LowPart(BlueUnits)));
    return high + low;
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
