// Fast edge-chain length filter: the same chain planes and filtered WorkPlane as
// plate::ComputeChainPlanes and plate::FilterChains, bit for bit, with the same lazy conversions.
#pragma once

#include <cstdint>

#include "plate/fast/simd_level.h"
#include "plate/frame.h"
#include "plate/parameters.h"

namespace plate::fast {

// Writes every element of both planes (the border and the non-edge pixels with 0), so they need
// no clearing beforehand.
void ComputeChainPlanes(const double* WorkPlane, std::int32_t* ForwardChainPlane,
                        std::int32_t* BackwardChainPlane, SimdLevel level);

// Sets every edge pixel with ChainLength outside ChainMin ... ChainMax to 255.0, converting
// ChainMax at the first edge pixel and ChainMin at the first edge pixel not above ChainMax.
void FilterChains(double* WorkPlane, const std::int32_t* ForwardChainPlane,
                  const std::int32_t* BackwardChainPlane, LazyInt& ChainMin, LazyInt& ChainMax,
                  SimdLevel level);

}  // namespace plate::fast
