// Fast edge map: the same WorkPlane as plate::BuildEdgeMap, bit for bit, including the
// OverflowError of an EdgeSum that does not fit a double.
#pragma once

#include "plate/fast/simd_level.h"
#include "plate/frame.h"

namespace plate::fast {

// The smallest double e >= 0 whose square, rounded to extended precision, exceeds EdgeThreshold:
// a pixel is an edge exactly when |EdgeSum| >= EdgeLimit. 0 when every pixel is an edge
// (a negative threshold), infinity when none can be.
double EdgeLimit(long double EdgeThreshold);

// Writes every element of WorkPlane with 0.0 (edge) or 255.0.
void BuildEdgeMap(const double* NormalizedPlane, long double EdgeThreshold, double* WorkPlane,
                  SimdLevel level);

}  // namespace plate::fast
