// The entry points of the vector kernels of one instruction-set level, as one table per level:
// each level's translation unit (kernels_avx2.cpp, kernels_avx512.cpp) fills its table once, and
// the fast stages call through KernelsOf(level), which gives the table of a supported level.
// A null entry means that the level has no kernel for that step: the caller then takes its
// scalar code, or declines where the step is optional. The scalar level's table is all null.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>

#include "plate/fast/approximate_gains.h"
#include "plate/fast/normalization_windows.h"
#include "plate/fast/simd_level.h"
#include "plate/frame.h"

namespace plate::fast {

struct KernelTable {
    // Luminance (luminance.h): into `out`, and into `copy` as well when not null.
    void (*LuminanceOfColors)(const ColorValue* colors, std::size_t count, double* out,
                              double* copy) = nullptr;

    // Normalization (normalization.h). `samples` is room of windowSampleBytes bytes on a cache
    // line (WindowScratch) for the window statistics.
    bool (*NormalizeContrast)(const double* WorkPlane, double StdReference, double GainPeak,
                              double* NormalizedPlane, bool inRange, double* largest,
                              void* samples) = nullptr;
    void (*GainsOfLuminance)(const double* WorkPlane, double StdReference, double GainPeak,
                             BlockGains& gains, void* samples) = nullptr;
    void (*NormalizeWithGains)(const double* WorkPlane, const BlockGains& gains,
                               double* NormalizedPlane, double* largest) = nullptr;
    void (*SumWindowsPlainly)(const double* WorkPlane, PlainWindowSums& sums) = nullptr;
    std::size_t windowSampleBytes = 0;

    // Edge map (edge_map.h).
    bool (*BuildEdgeMap)(const double* NormalizedPlane, long double EdgeThreshold,
                         double* WorkPlane) = nullptr;
    bool (*BuildEdgeFlags)(const double* NormalizedPlane, long double EdgeThreshold,
                           std::int8_t* flags, double largest) = nullptr;
    bool (*NormalizedEdgeFlags)(const double* WorkPlane, const BlockGains& gains,
                                long double EdgeThreshold, std::int8_t* flags) = nullptr;
    bool (*ApproximateEdgeFlags)(const double* WorkPlane, const ApproximateGains& approximate,
                                 long double EdgeThreshold, std::int8_t* flags,
                                 const std::function<const BlockGains&()>& exactGains) = nullptr;

    // Chain passes and filter (chain_filter.h), with 32-bit chain values.
    void (*EdgeFlags)(const double* WorkPlane, std::int8_t* flags) = nullptr;
    void (*ChainPasses)(const std::int8_t* flags, std::int32_t* ForwardChainPlane,
                        std::int32_t* BackwardChainPlane) = nullptr;
    void (*FilterChainRange)(double* WorkPlane, const std::int32_t* ForwardChainPlane,
                             const std::int32_t* BackwardChainPlane, std::size_t start,
                             std::int32_t chainMin, std::int32_t chainMax) = nullptr;
    void (*FilterChainFlagsRange)(std::int8_t* flags, const std::int32_t* ForwardChainPlane,
                                  const std::int32_t* BackwardChainPlane, std::size_t start,
                                  std::int32_t chainMin, std::int32_t chainMax) = nullptr;
    // With 16-bit chain values, twice the pixels a vector: all four entries or none.
    std::int64_t (*CountEdgeFlags)(const std::int8_t* flags) = nullptr;
    void (*ChainLengths16)(const std::int8_t* flags, std::uint16_t* ChainLengths) = nullptr;
    void (*FilterChainFlagsRange16)(std::int8_t* flags, const std::uint16_t* ChainLengths,
                                    std::size_t start, std::int32_t chainMin,
                                    std::int32_t chainMax) = nullptr;
    void (*FilterChainRange16)(double* WorkPlane, const std::int8_t* flags,
                               const std::uint16_t* ChainLengths, std::size_t start,
                               std::int32_t chainMin, std::int32_t chainMax) = nullptr;

    // Edge density grid (candidates.h) and result image (result_image.h).
    void (*CountEdgeBlocks)(const double* WorkPlane, std::int32_t* BlockCountGrid) = nullptr;
    void (*CountEdgeFlagBlocks)(const std::int8_t* flags, std::int32_t* BlockCountGrid) = nullptr;
    void (*DisplayColors)(const double* WorkPlane, ColorValue* colors) = nullptr;
};

// Every level's table, in the order of SimdLevel (from the table of levels, simd_level.cpp).
extern const std::array<const KernelTable*, std::size(AllSimdLevels)> KernelTables;

// The table of a level. Call its kernels only where SimdLevelSupported says the processor has
// the level's instructions. Inline, without a call, so that a stage's scalar loops in the same
// function keep their registers as they would without the choice.
inline const KernelTable& KernelsOf(SimdLevel level) {
    return *KernelTables[static_cast<std::size_t>(level)];
}

}  // namespace plate::fast
