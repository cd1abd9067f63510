#include "plate/fast/candidates.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "plate/fast/simd/kernel_table.h"

namespace plate::fast {

void CountEdgeBlocks(const double* WorkPlane, std::int32_t* BlockCountGrid, SimdLevel level) {
    if (const auto kernel = KernelsOf(level).CountEdgeBlocks)
        return kernel(WorkPlane, BlockCountGrid);
    // Each block's count in a register: adding into the grid cell pixel by pixel would make every
    // addition wait for the store of the one before.
    for (int r = 0; r < BlockRows; ++r) {
        for (int c = 0; c < BlockColumns; ++c) {
            std::int32_t count = 0;
            for (int y = r * BlockSize; y < (r + 1) * BlockSize; ++y) {
                const double* row = WorkPlane + PixelIndex(c * BlockSize, y);
                for (int x = 0; x < BlockSize; ++x) count += row[x] == EdgeValue;
            }
            BlockCountGrid[BlockIndex(c, r)] = count;
        }
    }
}

void CountEdgeBlocksFromFlags(const std::int8_t* flags, std::int32_t* BlockCountGrid,
                              SimdLevel level) {
    if (const auto kernel = KernelsOf(level).CountEdgeFlagBlocks)
        return kernel(flags, BlockCountGrid);
    static_assert(BlockSize == 8, "one 64-bit word of flags per block row");
    for (int r = 0; r < BlockRows; ++r) {
        std::int32_t* counts = BlockCountGrid + BlockIndex(0, r);
        for (int c = 0; c < BlockColumns; ++c) {
            // The low bits of the flag bytes (1 at an edge), summed by one multiplication that
            // adds all eight bytes into the top one.
            std::uint64_t ones = 0;
            for (int y = r * BlockSize; y < (r + 1) * BlockSize; ++y) {
                std::uint64_t word;
                std::memcpy(&word, flags + PixelIndex(c * BlockSize, y), sizeof word);
                ones += word & 0x0101010101010101u;  // at most 8 per byte over the block
            }
            counts[c] = static_cast<std::int32_t>((ones * 0x0101010101010101u) >> 56);
        }
    }
}

void SmoothBlockCounts(const std::int32_t* BlockCountGrid, std::int32_t* BlockDensityGrid) {
    // Row sums over block columns c - 4 ... c + 4, clipped to the grid.
    std::int32_t rowSums[GridSize];
    for (int r = 0; r < BlockRows; ++r) {
        const std::int32_t* counts = BlockCountGrid + BlockIndex(0, r);
        std::int32_t prefix[BlockColumns + 1] = {0};
        for (int c = 0; c < BlockColumns; ++c) prefix[c + 1] = prefix[c] + counts[c];
        for (int c = 0; c < BlockColumns; ++c)
            rowSums[BlockIndex(c, r)] =
                prefix[std::min(BlockColumns, c + 5)] - prefix[std::max(0, c - 4)];
    }
    // The number of block columns that each row sum covers.
    static constexpr std::array<double, BlockColumns> Covered = [] {
        std::array<double, BlockColumns> covered{};
        for (int c = 0; c < BlockColumns; ++c)
            covered[c] = std::min(BlockColumns - 1, c + 4) - std::max(0, c - 4) + 1;
        return covered;
    }();
    for (int r = 0; r < BlockRows; ++r) {
        const int r0 = std::max(0, r - 1), r1 = std::min(BlockRows - 1, r + 1);
        std::int32_t sums[BlockColumns] = {};
        for (int rr = r0; rr <= r1; ++rr)
            for (int c = 0; c < BlockColumns; ++c) sums[c] += rowSums[BlockIndex(c, rr)];
        const double rows = r1 - r0 + 1;
        // The integer division, through doubles because it is much cheaper there: the quotient
        // of an integer below 2^31 by a divisor of at most 27 lies at least 1/27 from every
        // whole number it does not equal, and its rounding errs by less than 2^-21, so
        // truncating it gives the same whole number.
        for (int c = 0; c < BlockColumns; ++c)
            BlockDensityGrid[BlockIndex(c, r)] =
                static_cast<std::int32_t>(static_cast<double>(sums[c]) / (Covered[c] * rows));
    }
}

}  // namespace plate::fast
