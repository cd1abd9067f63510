// Fast edge density grid: the same BlockCountGrid and BlockDensityGrid as plate::CountEdgeBlocks
// and plate::SmoothBlockCounts. The candidate choice itself scans only the 1,728 cells and uses
// the reference functions.
#pragma once

#include <cstdint>

#include "plate/fast/simd_level.h"
#include "plate/frame.h"

namespace plate::fast {

void CountEdgeBlocks(const double* WorkPlane, std::int32_t* BlockCountGrid, SimdLevel level);

// The same counts from a flag plane (-1 at an edge pixel, 0 elsewhere).
void CountEdgeBlocksFromFlags(const std::int8_t* flags, std::int32_t* BlockCountGrid,
                              SimdLevel level);

// Integer sums, so any order of addition gives the reference's values: each block's sum of the
// 3 x 9 neighbourhood is built from sums along the rows, then down the columns.

void SmoothBlockCounts(const std::int32_t* BlockCountGrid, std::int32_t* BlockDensityGrid);

}  // namespace plate::fast
