// The statistics windows of the block contrast normalization, computed once each.
//
// The 49 blocks ask for 196 corner windows, but corner B of a block reads the same positions in
// the same order as corner A of its right neighbour, and corners C and D likewise match the A of
// the block below and below-right; only the blocks of the first column and row cut their shifted
// windows differently. So the corners use 9 column ranges times 9 row ranges, 81 distinct windows,
// and equal inputs in equal order give equal sums, means and deviations.
#pragma once

#include <cstdint>

#include "plate/frame.h"
#include "plate/normalization.h"

namespace plate::fast {

inline constexpr int WindowRanges = 9;  // column ranges, and row ranges
inline constexpr int WindowCount = WindowRanges * WindowRanges;

struct Range {
    int first = 0, size = 0;
};

// Column range c: 0 is the cut window of the first block column (columns 0 ... 23), 1 its shift
// by one block width (47 ... 70), 2 + k - 1 the full 47-column window around x = 47k.
constexpr Range ColumnRange(int c) {
    if (c == 0) return {0, 24};
    if (c == 1) return {NormBlockWidth, 24};
    const int k = c - 1;
    return {NormBlockWidth * k - 23, NormBlockWidth};
}
// Row range r likewise: 0 is rows 0 ... 17, 1 rows 35 ... 52, 2 + k - 1 the 35 rows around 35k.
constexpr Range RowRange(int r) {
    if (r == 0) return {0, 18};
    if (r == 1) return {NormBlockHeight, 18};
    const int k = r - 1;
    return {NormBlockHeight * k - 17, NormBlockHeight};
}

constexpr int WindowIndex(int columnRange, int rowRange) {
    return rowRange * WindowRanges + columnRange;
}

// Window index of each corner (A, B, C, D) of block (i, j), x0 = 47 i, y0 = 35 j.
struct BlockWindows {
    int corner[4];
};
constexpr BlockWindows WindowsOfBlock(int i, int j) {
    const int a = i == 0 ? 0 : 1 + i, b = i == 0 ? 1 : 2 + i;        // column ranges
    const int top = j == 0 ? 0 : 1 + j, below = j == 0 ? 1 : 2 + j;  // row ranges
    return {
        {WindowIndex(a, top), WindowIndex(b, top), WindowIndex(a, below), WindowIndex(b, below)}};
}

inline constexpr int NormBlocksX = 7, NormBlocksY = 7;

struct WindowStatistics {
    double mean[WindowCount];
    double deviation[WindowCount];
};

// The exact operations of the reference, one window or one pixel at a time.
// Mean from the window's double sum: the sum divided by n in extended precision.
double WindowMean(double sum, int n);
// Deviation from the sum of squares: the square root of sum / n in extended precision.
double WindowDeviation(double squares, int n);
// One step of the sum of squares: squares + (v - mean)^2 in extended precision, stored. Inline:
// the vector kernels redo undecided lanes with it in their innermost loop, where a call would
// make them save and restore every vector register.
inline double AddSquare(double squares, double value, double mean) {
    const long double d = static_cast<long double>(value) - mean;
    return static_cast<double>(squares + d * d);
}
// One output element: (v - mu) x gain + mu in extended precision; throws OverflowError when it
// does not fit a double.
double NormalizedValue(double value, double mu, double gain);

// mu and gain of the four corners of every block, from the window statistics.
struct BlockGains {
    double mu[NormBlocksY][NormBlocksX][4];
    double gain[NormBlocksY][NormBlocksX][4];
};
BlockGains GainsOfBlocks(const WindowStatistics& stats, double StdReference, double GainPeak);

// For each band of block rows, mu and gain along a row of the processed area: `top` for the
// block's first 34 rows (corners A and B), `bottom` for its last row (corners C and D).
struct RowProfile {
    double mu[NormAreaWidth];
    double gain[NormAreaWidth];
};
struct BandProfiles {
    RowProfile top, bottom;
};
void ProfilesOfBand(const BlockGains& gains, int band, BandProfiles& profiles);

// A bound on the magnitude of every output that the gains make from a plane with values in
// [0.5, 256), the range of the vector kernels (the window means lie in it as well), and of the
// 0.0 outside the processed area: (v - mu) x gain + mu is below 256 |gain| + 256, and the
// reference's roundings add a few units in its 64th bit. NaN when a gain is.
double NormalizedMagnitudeBound(const BlockGains& gains);

// Writes 0.0 into every element of NormalizedPlane outside the processed area.
void ClearOutsideArea(double* NormalizedPlane);

}  // namespace plate::fast
