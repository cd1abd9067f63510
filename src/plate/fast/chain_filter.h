// Fast edge-chain length filter: the same chain planes and filtered WorkPlane as
// plate::ComputeChainPlanes and plate::FilterChains, bit for bit, with the same lazy conversions.
#pragma once

#include <cstdint>

#include "plate/fast/simd_level.h"
#include "plate/frame.h"
#include "plate/parameters.h"

namespace plate::fast {

// Writes every element of both planes (the border and the non-edge pixels with 0), so they need
// no clearing beforehand. `flags` (PlaneSize bytes) is scratch for the edge pixels.
void ComputeChainPlanes(const double* WorkPlane, std::int32_t* ForwardChainPlane,
                        std::int32_t* BackwardChainPlane, std::int8_t* flags, SimdLevel level);

// Sets every edge pixel with ChainLength outside ChainMin ... ChainMax to 255.0, converting
// ChainMax at the first edge pixel and ChainMin at the first edge pixel not above ChainMax.
void FilterChains(double* WorkPlane, const std::int32_t* ForwardChainPlane,
                  const std::int32_t* BackwardChainPlane, LazyInt& ChainMin, LazyInt& ChainMax,
                  SimdLevel level);

// The same two steps on a flag plane (-1 at an edge pixel, 0 elsewhere) instead of WorkPlane:
// a filtered pixel's flag becomes 0. For runs that need WorkPlane only once the result image
// is drawn into it.
void ComputeChainPlanesFromFlags(const std::int8_t* flags, std::int32_t* ForwardChainPlane,
                                 std::int32_t* BackwardChainPlane, SimdLevel level);
void FilterChainFlags(std::int8_t* flags, const std::int32_t* ForwardChainPlane,
                      const std::int32_t* BackwardChainPlane, LazyInt& ChainMin, LazyInt& ChainMax,
                      SimdLevel level);

// The same two steps with 16-bit chain values, twice the pixels a vector, keeping only each
// pixel's ChainLength (forward + backward value, unsigned) in a plane of PlaneSize elements:
// possible when the flags hold at most 32,766 edge pixels (no chain value can then exceed that
// count) and the processor's level has the kernels (AVX-512). Returns false, having written
// nothing, where it is not; otherwise writes every element of ChainLengths.
bool ComputeChainLengths16FromFlags(const std::int8_t* flags, std::uint16_t* ChainLengths,
                                    SimdLevel level);
void FilterChainFlags16(std::int8_t* flags, const std::uint16_t* ChainLengths, LazyInt& ChainMin,
                        LazyInt& ChainMax, SimdLevel level);

// Both steps on WorkPlane with 16-bit chain values, for runs that never look at the chain
// planes: `flags` (PlaneSize bytes) and ChainLengths are scratch. Returns false, with WorkPlane
// untouched and nothing converted, where 16-bit values do not apply (as for
// ComputeChainLengths16FromFlags); otherwise WorkPlane, the conversions and their errors are
// those of FilterChains.
bool FilterChains16(double* WorkPlane, std::int8_t* flags, std::uint16_t* ChainLengths,
                    LazyInt& ChainMin, LazyInt& ChainMax, SimdLevel level);

// The chain stage on WorkPlane as a run that does not look at the chain planes takes it:
// FilterChains16 where it applies, else ComputeChainPlanes and FilterChains into the 32-bit
// planes. `flags` and ChainLengths are scratch.
void FilterEdgeMapChains(double* WorkPlane, std::int32_t* ForwardChainPlane,
                         std::int32_t* BackwardChainPlane, std::int8_t* flags,
                         std::uint16_t* ChainLengths, LazyInt& ChainMin, LazyInt& ChainMax,
                         SimdLevel level);

}  // namespace plate::fast
