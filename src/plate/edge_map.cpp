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

double EdgeSumAt(const double* NormalizedPlane, int x, int y) {
    double EdgeSum = 0.0;
    for (int ny = y - 1; ny <= y + 1; ++ny) {
        for (int nx = x - 1; nx <= x + 1; ++nx) {
            if (ny < 0 || ny >= FrameHeight || nx < 0 || nx >= FrameWidth) continue;
            const long double weight = EdgeKernel[3 * (nx - x + 1) + (ny - y + 1)];
            EdgeSum = RoundToDouble(EdgeSum + weight * NormalizedPlane[PixelIndex(nx, ny)]);
        }
    }
    return EdgeSum;
}

void BuildEdgeMap(const double* NormalizedPlane, long double EdgeThreshold, double* WorkPlane) {
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x) {
            const long double EdgeSum = EdgeSumAt(NormalizedPlane, x, y);
            WorkPlane[PixelIndex(x, y)] =
                EdgeSum * EdgeSum > EdgeThreshold ? EdgeValue : NoEdgeValue;
        }
    }
}

}  // namespace plate
