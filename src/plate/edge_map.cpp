/*
 * Marks pixels where brightness changes strongly between the row above and the row below.
 * BuildEdgeMap takes each pixel's sum from EdgeSumAt, which picks the three rows and leaves the
 * weighting to EdgeSumOfRows. The threshold applies to the squared sum, so EdgeThresholdFor's
 * result must be passed in without squaring it.
 */
#include "plate/edge_map.h"

#include <cmath>

#include "plate/conversions.h"
#include "plate/errors.h"

namespace plate {

namespace {
constexpr float ThresholdUnit = 52000.0f;
}

long double EdgeThresholdFor(long double EdgeScale) {
    const long double threshold = EdgeScale * ThresholdUnit;
    if (std::isinf(threshold)) throw OverflowError();
    return threshold;
}

double EdgeSumOfRows(const double* const (&rows)[3], int x) {
    double EdgeSum = 0.0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int nx = x - 1; nx <= x + 1; ++nx) {
            const double* row = rows[dy + 1];
            // Neighbours outside the frame add nothing and are not replaced, so on a flat plane of
            // value v the top row sums to 4v, not 0.
            if (row == nullptr || nx < 0 || nx >= FrameWidth) continue;
            const long double weight = EdgeKernel[3 * (nx - x + 1) + (dy + 1)];
            // Rounded to double after every addition, so the order of the loops is part of the
            // result.
            EdgeSum = RoundToDouble(EdgeSum + weight * row[nx]);
        }
    }
    return EdgeSum;
}

double EdgeSumAt(const double* NormalizedPlane, int x, int y) {
    const double* const rows[3] = {
        y > 0 ? NormalizedPlane + PixelIndex(0, y - 1) : nullptr,
        NormalizedPlane + PixelIndex(0, y),
        y + 1 < FrameHeight ? NormalizedPlane + PixelIndex(0, y + 1) : nullptr,
    };
    return EdgeSumOfRows(rows, x);
}

void BuildEdgeMap(const double* NormalizedPlane, long double EdgeThreshold, double* WorkPlane) {
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x) {
            // Held in extended precision so that the square below is not rounded to double before
            // the comparison.
            const long double EdgeSum = EdgeSumAt(NormalizedPlane, x, y);
            WorkPlane[PixelIndex(x, y)] =
                EdgeSum * EdgeSum > EdgeThreshold ? EdgeValue : NoEdgeValue;
        }
    }
}

}  // namespace plate
