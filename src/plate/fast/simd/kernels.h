// The entry points of the vector kernels for the instruction set that the including translation
// unit selected. Include only from kernels_avx2.cpp and kernels_avx512.cpp.
#pragma once

#include "plate/fast/simd/chain_filter.h"
#include "plate/fast/simd/chain_passes16.h"
#include "plate/fast/simd/edge_map.h"
#include "plate/fast/simd/grid_and_colors.h"
#include "plate/fast/simd/luminance.h"
#include "plate/fast/simd/normalization.h"
#include "plate/fast/simd/normalized_edges.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

// Any count works: with 10 colours and eight lanes, the last 2 are padded with zeros to a full
// vector and only their 2 results are stored. The added 0.5 puts black at 0.5 and white at 255.5,
// inside the range [0.5, 256) that the normalization needs.
void LuminanceOfColors(const ColorValue* colors, std::size_t count, double* out, double* copy) {
    LuminanceOfColorsVec(colors, count, out, copy);
}

// Passing inRange as true skips the range test, so it must be known to hold: the rounding proofs
// rest on it. A false result leaves `largest` unwritten too.
bool NormalizeContrast(const double* WorkPlane, double StdReference, double GainPeak,
                       double* NormalizedPlane, bool inRange, double* largest) {
    return NormalizeContrastVec(WorkPlane, StdReference, GainPeak, NormalizedPlane, inRange,
                                largest);
}

// Unlike NormalizeContrast this has no range test and no way to decline, so the caller must
// already know that the plane is in luminance range.
void GainsOfLuminance(const double* WorkPlane, double StdReference, double GainPeak,
                      BlockGains& gains) {
    GainsOfPlaneVec(WorkPlane, StdReference, GainPeak, gains);
}

// Only the processed area is written; the caller provides the 0.0 elsewhere, which the edge sums
// read at its border.
void NormalizeWithGains(const double* WorkPlane, const BlockGains& gains, double* NormalizedPlane,
                        double* largest) {
    NormalizeWithGainsVec(WorkPlane, gains, NormalizedPlane, largest);
}

bool NormalizedEdgeFlags(const double* WorkPlane, const BlockGains& gains,
                         long double EdgeThreshold, std::int8_t* flags) {
    return NormalizedEdgeFlagsVec(WorkPlane, gains, EdgeThreshold, flags);
}

void SumWindowsPlainly(const double* WorkPlane, PlainWindowSums& sums) {
    PlainWindowSumsVec(WorkPlane, sums);
}

bool ApproximateEdgeFlags(const double* WorkPlane, const ApproximateGains& approximate,
                          long double EdgeThreshold, std::int8_t* flags,
                          const std::function<const BlockGains&()>& exactGains) {
    // `exactGains` is handed on uncalled, so the exact gains cost nothing at this point.
    return NormalizedEdgeFlagsVec(WorkPlane, approximate.gains, approximate.largest,
                                  approximate.spread, EdgeThreshold, flags, exactGains);
}

// The largest magnitude is not known here, so a pass over the whole plane finds it first. The
// planes must not overlap: an undecided pixel of row y rereads row y - 1, whose decisions are
// already stored.
bool BuildEdgeMap(const double* NormalizedPlane, long double EdgeThreshold, double* WorkPlane) {
    return BuildEdgeMapVec(NormalizedPlane, EdgeThreshold, WorkPlane);
}

void ComputeChainPlanes(const double* WorkPlane, std::int32_t* ForwardChainPlane,
                        std::int32_t* BackwardChainPlane) {
    ComputeChainPlanesVec(WorkPlane, ForwardChainPlane, BackwardChainPlane);
}

void FilterChainRange(double* WorkPlane, const std::int32_t* ForwardChainPlane,
                      const std::int32_t* BackwardChainPlane, std::size_t start,
                      std::int32_t chainMin, std::int32_t chainMax) {
    FilterChainRangeVec(WorkPlane, ForwardChainPlane, BackwardChainPlane, start, chainMin,
                        chainMax);
}

// `largest` must not be below the true magnitude, because it sets the uncertainty band: 256 gives
// a half-width of about 2^-37. A negative value has it measured, and NaN makes the kernel decline.
bool BuildEdgeFlags(const double* NormalizedPlane, long double EdgeThreshold,
                    std::int8_t* flags, double largest) {
    return EdgeDecisionsVec(NormalizedPlane, EdgeThreshold, flags, largest);
}

void ChainPasses(const std::int8_t* flags, std::int32_t* ForwardChainPlane,
                 std::int32_t* BackwardChainPlane) {
    ChainPassesVec(flags, ForwardChainPlane, BackwardChainPlane);
}

std::int64_t CountEdgeFlags(const std::int8_t* flags) {
#if PLATE_SIMD_WIDTH == 8
    return EdgeCount(flags);
#else
    std::int64_t count = 0;
    // Compared rather than summed, because an edge is stored as -1: three edges must give 3.
    for (std::size_t i = 0; i < PlaneSize; ++i) count += flags[i] != 0;
    return count;
#endif
}

// Defined at both widths because the shared list declares it in both namespaces.
void ChainLengths16(const std::int8_t* flags, std::uint16_t* ChainLengths) {
#if PLATE_SIMD_WIDTH == 8
    ChainLengths16Vec(flags, ChainLengths);
#else
    // Never called: there are no 16-bit passes at this width.
    (void)flags, (void)ChainLengths;
#endif
}

void FilterChainFlagsRange16(std::int8_t* flags, const std::uint16_t* ChainLengths,
                             std::size_t start, std::int32_t chainMin, std::int32_t chainMax) {
#if PLATE_SIMD_WIDTH == 8
    FilterChainFlagsRange16Vec(flags, ChainLengths, start, chainMin, chainMax);
#else
    // Never called: there are no 16-bit lengths at this width.
    (void)flags, (void)ChainLengths, (void)start, (void)chainMin, (void)chainMax;
#endif
}

void EdgeFlags(const double* WorkPlane, std::int8_t* flags) { EdgeFlagsVec(WorkPlane, flags); }

void FilterChainRange16(double* WorkPlane, const std::int8_t* flags,
                        const std::uint16_t* ChainLengths, std::size_t start,
                        std::int32_t chainMin, std::int32_t chainMax) {
#if PLATE_SIMD_WIDTH == 8
    FilterChainRange16Vec(WorkPlane, flags, ChainLengths, start, chainMin, chainMax);
#else
    // Never called: there are no 16-bit lengths at this width.
    (void)WorkPlane, (void)flags, (void)ChainLengths, (void)start, (void)chainMin,
        (void)chainMax;
#endif
}

void FilterChainFlagsRange(std::int8_t* flags, const std::int32_t* ForwardChainPlane,
                           const std::int32_t* BackwardChainPlane, std::size_t start,
                           std::int32_t chainMin, std::int32_t chainMax) {
    FilterChainFlagsRangeVec(flags, ForwardChainPlane, BackwardChainPlane, start, chainMin,
                             chainMax);
}

// An edge here is a pixel equal to zero. Each row of a block becomes an 8-bit mask, filled in two
// halves at four lanes, and its set bits are counted, so a block reaches at most 64.
void CountEdgeBlocks(const double* WorkPlane, std::int32_t* BlockCountGrid) {
    CountEdgeBlocksVec(WorkPlane, BlockCountGrid);
}

// Only the low bit of a flag counts, so flags must be 0 or -1: a 2 would be missed here, yet
// counted by the scalar loop of CountEdgeFlags.
void CountEdgeFlagBlocks(const std::int8_t* flags, std::int32_t* BlockCountGrid) {
    CountEdgeFlagBlocksVec(flags, BlockCountGrid);
}

// Fractions are dropped and the value wraps at 256: 200.9 gives 0xC8C8C8, 256.0 gives black. The
// top byte stays 0.
void DisplayColors(const double* WorkPlane, ColorValue* colors) {
    DisplayColorsVec(WorkPlane, colors);
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
