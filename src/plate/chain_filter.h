// Edge-chain length filter: removes edge pixels whose chain is shorter than ChainMin or longer
// than ChainMax.
#pragma once

#include <cstdint>

#include "plate/frame.h"
#include "plate/parameters.h"

namespace plate {

// The passes compute only the chain interior, 2 <= x <= 381 and 2 <= y <= 285; the two-pixel
// border stays 0 in both chain planes.
inline constexpr int ChainMargin = 2;

// Forward pass (rows down, columns right) and backward pass (rows up, columns left) over the
// edge map. Both planes must hold 0 everywhere on entry.
void ComputeChainPlanes(const double* WorkPlane, std::int32_t* ForwardChainPlane,
                        std::int32_t* BackwardChainPlane);

// Sets every edge pixel with ChainLength outside ChainMin ... ChainMax to 255.0. ChainMax is
// converted at the first edge pixel, ChainMin at the first edge pixel not above ChainMax.
void FilterChains(double* WorkPlane, const std::int32_t* ForwardChainPlane,
                  const std::int32_t* BackwardChainPlane, LazyInt& ChainMin, LazyInt& ChainMax);

}  // namespace plate
