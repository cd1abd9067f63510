// Vector edge counts per block and display colours.
#pragma once

#include "plate/fast/simd/vec.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

inline void CountEdgeBlocksVec(const double* WorkPlane, std::int32_t* BlockCountGrid) {
    for (int r = 0; r < BlockRows; ++r) {
        std::int32_t* counts = BlockCountGrid + BlockIndex(0, r);
        for (int c = 0; c < BlockColumns; ++c) counts[c] = 0;
        for (int dy = 0; dy < BlockSize; ++dy) {
            const double* row = WorkPlane + PixelIndex(0, r * BlockSize + dy);
            for (int c = 0; c < BlockColumns; ++c) {
                unsigned edges = 0;
                for (int k = 0; k < BlockSize; k += W)
                    edges |= LaneBits(LessEqual(Abs(LoadD(row + c * BlockSize + k)), Splat(0.0)))
                             << k;
                counts[c] += __builtin_popcount(edges);
            }
        }
    }
}

// The gray of the low byte of the truncated value, b | b << 8 | b << 16.
inline void DisplayColorsVec(const double* WorkPlane, ColorValue* colors) {
    for (std::size_t i = 0; i < PlaneSize; i += W) {
        const VN truncated = __builtin_convertvector(LoadD(WorkPlane + i), VN);
        const VN low = truncated & 0xFF;
        Store<VN>(reinterpret_cast<std::int32_t*>(colors) + i, low * 0x010101);
    }
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
