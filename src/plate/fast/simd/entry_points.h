// The vector kernels, compiled once per instruction set (kernels_avx2.cpp, kernels_avx512.cpp).
// Call one only when SimdLevelSupported says the processor has its instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "plate/fast/approximate_gains.h"
#include "plate/fast/normalization_windows.h"
#include "plate/frame.h"

namespace plate::fast {

// One list declares the same functions in both namespaces, so a caller picks an instruction set by
// namespace alone. kernels.h defines them once and is compiled under either name; a parameter type
// changed only here leaves the definition a separate overload, and callers fail to link. A line
// comment inside the list would swallow the declarations after it, because lines are joined before
// comments are removed. When NormalizeContrast, BuildEdgeMap or BuildEdgeFlags returns false,
// nothing has been written and the scalar kernel has to do the work.
#define PLATE_FAST_VECTOR_KERNELS                                                               \
    void LuminanceOfColors(const ColorValue* colors, std::size_t count, double* out,          \
                           double* copy);                                                      \
    bool NormalizeContrast(const double* WorkPlane, double StdReference, double GainPeak,      \
                           double* NormalizedPlane, bool inRange, double* largest);    \
    void GainsOfLuminance(const double* WorkPlane, double StdReference, double GainPeak,       \
                          BlockGains& gains);                                                  \
    void NormalizeWithGains(const double* WorkPlane, const BlockGains& gains,                 \
                            double* NormalizedPlane, double* largest);                         \
    bool NormalizedEdgeFlags(const double* WorkPlane, const BlockGains& gains,                \
                             long double EdgeThreshold, std::int8_t* flags);                   \
    void SumWindowsPlainly(const double* WorkPlane, PlainWindowSums& sums);                   \
    bool ApproximateEdgeFlags(const double* WorkPlane, const ApproximateGains& approximate,   \
                              long double EdgeThreshold, std::int8_t* flags,                   \
                              const std::function<const BlockGains&()>& exactGains);           \
    bool BuildEdgeMap(const double* NormalizedPlane, long double EdgeThreshold,               \
                      double* WorkPlane);                                                      \
    void ComputeChainPlanes(const double* WorkPlane, std::int32_t* ForwardChainPlane,         \
                            std::int32_t* BackwardChainPlane);                                 \
    void FilterChainRange(double* WorkPlane, const std::int32_t* ForwardChainPlane,           \
                          const std::int32_t* BackwardChainPlane, std::size_t start,           \
                          std::int32_t chainMin, std::int32_t chainMax);                   \
    bool BuildEdgeFlags(const double* NormalizedPlane, long double EdgeThreshold,             \
                        std::int8_t* flags, double largest);                                   \
    void ChainPasses(const std::int8_t* flags, std::int32_t* ForwardChainPlane,               \
                     std::int32_t* BackwardChainPlane);                                        \
    std::int64_t CountEdgeFlags(const std::int8_t* flags);                                    \
    void ChainLengths16(const std::int8_t* flags, std::uint16_t* ChainLengths);               \
    void FilterChainFlagsRange16(std::int8_t* flags, const std::uint16_t* ChainLengths,       \
                                 std::size_t start, std::int32_t chainMin,                     \
                                 std::int32_t chainMax);                                       \
    void EdgeFlags(const double* WorkPlane, std::int8_t* flags);                              \
    void FilterChainRange16(double* WorkPlane, const std::int8_t* flags,                      \
                            const std::uint16_t* ChainLengths, std::size_t start,              \
                            std::int32_t chainMin, std::int32_t chainMax);                     \
    void FilterChainFlagsRange(std::int8_t* flags, const std::int32_t* ForwardChainPlane,     \
                               const std::int32_t* BackwardChainPlane, std::size_t start,      \
                               std::int32_t chainMin, std::int32_t chainMax);                  \
    void CountEdgeBlocks(const double* WorkPlane, std::int32_t* BlockCountGrid);              \
    void CountEdgeFlagBlocks(const std::int8_t* flags, std::int32_t* BlockCountGrid);         \
    void DisplayColors(const double* WorkPlane, ColorValue* colors);

namespace avx2 {
// Defined by kernels_avx2.cpp. ChainLengths16, FilterChainFlagsRange16 and FilterChainRange16 have
// empty bodies in this namespace: a call returns with its planes untouched and gives no sign of
// it, so chain lengths have to come from the 32-bit ChainPasses or ComputeChainPlanes instead.
PLATE_FAST_VECTOR_KERNELS
}
namespace avx512 {
// Defined by kernels_avx512.cpp; here the 16-bit chain kernels do work. The processor needs F, DQ,
// BW, VL and FMA together, since the whole unit is compiled for all of them. Loops such as the one
// in DisplayColorsVec step eight doubles at a time without a scalar tail, so PlaneSize has to stay
// a multiple of eight.
PLATE_FAST_VECTOR_KERNELS
}

#undef PLATE_FAST_VECTOR_KERNELS

}  // namespace plate::fast
