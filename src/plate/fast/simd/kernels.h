// The vector kernels of the instruction set that the including translation unit is compiled for,
// and that level's table of entry points (kernel_table.h). Include only from kernels_avx2.cpp and
// kernels_avx512.cpp.
#pragma once

#include "plate/fast/simd/chain_filter.h"
#include "plate/fast/simd/chain_passes16.h"
#include "plate/fast/simd/edge_map.h"
#include "plate/fast/simd/grid_and_colors.h"
#include "plate/fast/simd/luminance.h"
#include "plate/fast/simd/normalization.h"
#include "plate/fast/simd/normalized_edges.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

namespace {

bool NormalizeContrast(const double* WorkPlane, double StdReference, double GainPeak,
                       double* NormalizedPlane, bool inRange, double* largest, void* samples) {
    return NormalizeContrastVec(WorkPlane, StdReference, GainPeak, NormalizedPlane, inRange,
                                largest, static_cast<VD*>(samples));
}

void GainsOfLuminance(const double* WorkPlane, double StdReference, double GainPeak,
                      BlockGains& gains, void* samples) {
    GainsOfPlaneVec(WorkPlane, StdReference, GainPeak, gains, static_cast<VD*>(samples));
}

bool NormalizedEdgeFlags(const double* WorkPlane, const BlockGains& gains,
                         long double EdgeThreshold, std::int8_t* flags) {
    return NormalizedEdgeFlagsVec(WorkPlane, gains, EdgeThreshold, flags);
}

bool ApproximateEdgeFlags(const double* WorkPlane, const ApproximateGains& approximate,
                          long double EdgeThreshold, std::int8_t* flags,
                          const std::function<const BlockGains&()>& exactGains) {
    // Through a reference: a copy of the std::function would leave its destructor out of line
    // here, built for this instruction set (kernel_dependencies.h).
    return NormalizedEdgeFlagsVec(WorkPlane, approximate.gains, approximate.largest,
                                  approximate.spread, EdgeThreshold, flags,
                                  [&exactGains]() -> const BlockGains& { return exactGains(); });
}

bool BuildEdgeFlags(const double* NormalizedPlane, long double EdgeThreshold, std::int8_t* flags,
                    double largest) {
    return EdgeDecisionsVec(NormalizedPlane, EdgeThreshold, flags, largest);
}

}  // namespace

extern const KernelTable Kernels;
const KernelTable Kernels = {
    .LuminanceOfColors = LuminanceOfColorsVec,
    .NormalizeContrast = NormalizeContrast,
    .GainsOfLuminance = GainsOfLuminance,
    .NormalizeWithGains = NormalizeWithGainsVec,
    .SumWindowsPlainly = PlainWindowSumsVec,
    .windowSampleBytes = WindowSampleBytes,
    .BuildEdgeMap = BuildEdgeMapVec,
    .BuildEdgeFlags = BuildEdgeFlags,
    .NormalizedEdgeFlags = NormalizedEdgeFlags,
    .ApproximateEdgeFlags = ApproximateEdgeFlags,
    .EdgeFlags = EdgeFlagsVec,
    .ChainPasses = ChainPassesVec,
    .FilterChainRange = FilterChainRangeVec,
    .FilterChainFlagsRange = FilterChainFlagsRangeVec,
#if PLATE_SIMD_WIDTH == 8  // the 16-bit chain values need AVX-512's 16-bit lanes
    .CountEdgeFlags = EdgeCount,
    .ChainLengths16 = ChainLengths16Vec,
    .FilterChainFlagsRange16 = FilterChainFlagsRange16Vec,
    .FilterChainRange16 = FilterChainRange16Vec,
#endif
    .CountEdgeBlocks = CountEdgeBlocksVec,
    .CountEdgeFlagBlocks = CountEdgeFlagBlocksVec,
    .DisplayColors = DisplayColorsVec,
};

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
