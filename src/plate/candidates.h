// Edge density grid and candidate blocks: the filtered edge map -> BestCandidate, SecondCandidate.
#pragma once

#include <cstdint>

#include "plate/frame.h"
#include "plate/parameters.h"

namespace plate {

// The number of edge pixels (exactly 0.0) of each 8 x 8 block.
void CountEdgeBlocks(const double* WorkPlane, std::int32_t* BlockCountGrid);

// The truncated mean of the counts of the block rows r - 1 ... r + 1 and block columns
// c - 4 ... c + 4 that lie inside the grid.
void SmoothBlockCounts(const std::int32_t* BlockCountGrid, std::int32_t* BlockDensityGrid);

// The first block, in scan order over block columns 2 ... 47, of the highest non-zero density;
// (0, 0, 0) when there is none.
PlateCandidate ChooseBestCandidate(const std::int32_t* BlockDensityGrid);

// The first block, in scan order over all block columns, of the highest non-zero density outside
// the exclusion box around BestCandidate. PlateWidth and PlateHeight are converted only when a
// block beats the current score, PlateWidth first and PlateHeight only when the column tests fail.
PlateCandidate ChooseSecondCandidate(const std::int32_t* BlockDensityGrid,
                                     const PlateCandidate& BestCandidate, LazyInt& PlateWidth,
                                     LazyInt& PlateHeight);

}  // namespace plate
