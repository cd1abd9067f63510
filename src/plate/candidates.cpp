/*
 * Turns the edge plane into two candidate blocks, in steps that build on each other: edge pixels
 * are counted per block, the counts are averaged over a wide, flat neighbourhood, and the densest
 * block is chosen. The second choice scans the same density grid again and needs the first one's
 * position to keep away from it.
 */
#include "plate/candidates.h"

#include <algorithm>

namespace plate {

void CountEdgeBlocks(const double* WorkPlane, std::int32_t* BlockCountGrid) {
    for (int r = 0; r < BlockRows; ++r) {
        for (int c = 0; c < BlockColumns; ++c) {
            std::int32_t count = 0;
            for (int y = r * BlockSize; y < (r + 1) * BlockSize; ++y)
                for (int x = c * BlockSize; x < (c + 1) * BlockSize; ++x)
                    if (WorkPlane[PixelIndex(x, y)] == EdgeValue) ++count;
            BlockCountGrid[BlockIndex(c, r)] = count;
        }
    }
}

void SmoothBlockCounts(const std::int32_t* BlockCountGrid, std::int32_t* BlockDensityGrid) {
    for (int r = 0; r < BlockRows; ++r) {
        for (int c = 0; c < BlockColumns; ++c) {
            std::int32_t sum = 0, n = 0;
            // Dividing by the blocks really visited keeps border blocks comparable: a corner
            // averages 2 x 5 = 10 blocks, an inner block 3 x 9 = 27.
            for (int rr = std::max(0, r - 1); rr <= std::min(BlockRows - 1, r + 1); ++rr) {
                for (int cc = std::max(0, c - 4); cc <= std::min(BlockColumns - 1, c + 4); ++cc) {
                    sum += BlockCountGrid[BlockIndex(cc, rr)];
                    ++n;
                }
            }
            BlockDensityGrid[BlockIndex(c, r)] = sum / n;
        }
    }
}

PlateCandidate ChooseBestCandidate(const std::int32_t* BlockDensityGrid) {
    PlateCandidate best;
    for (int r = 0; r < BlockRows; ++r)
        for (int c = 2; c < BlockColumns; ++c)
            if (BlockDensityGrid[BlockIndex(c, r)] > best.score)
                best = {BlockDensityGrid[BlockIndex(c, r)], c, r};
    return best;
}

PlateCandidate ChooseSecondCandidate(const std::int32_t* BlockDensityGrid,
                                     const PlateCandidate& BestCandidate, LazyInt& PlateWidth,
                                     LazyInt& PlateHeight) {
    PlateCandidate second;
    for (int r = 0; r < BlockRows; ++r) {
        for (int c = 0; c < BlockColumns; ++c) {
            const std::int32_t v = BlockDensityGrid[BlockIndex(c, r)];
            if (v <= second.score) continue;
            // |PlateWidth / 8| < 2^28, so none of these sums can overflow.
            const std::int32_t w = PlateWidth.get() / 8;
            // With w = 5 and the best column at 20, columns 15 to 25 are inside the box, 14 and 26
            // outside. A negative w puts every column outside.
            bool outside = w + c < BestCandidate.column || w + BestCandidate.column < c;
            if (!outside) {
                const std::int32_t h = PlateHeight.get() / 8;
                outside = h + r < BestCandidate.row || h + BestCandidate.row < r;
            }
            // Only a block outside the box raises the score, so a dense block inside cannot hide a
            // weaker one further on.
            if (outside) second = {v, c, r};
        }
    }
    return second;
}

}  // namespace plate
