// Edge map: NormalizedPlane -> WorkPlane, 0.0 where the vertical derivative is strong, else 255.0.
#pragma once

#include "plate/frame.h"

namespace plate {

// Weight of neighbour (x + dx, y + dy) at index 3 x (dx + 1) + (dy + 1).
inline constexpr int EdgeKernel[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};

// EdgeScale x 52000 in extended precision; throws OverflowError beyond the extended range.
long double EdgeThresholdFor(long double EdgeScale);

// EdgeSum of pixel (x, y): the kernel-weighted sum of its neighbours inside the frame.
double EdgeSumAt(const double* NormalizedPlane, int x, int y);
// The same from the rows y - 1, y and y + 1 of the plane (null for a row outside the frame).
double EdgeSumOfRows(const double* const (&rows)[3], int x);

// Every pixel whose squared EdgeSum exceeds EdgeThreshold becomes 0.0, every other 255.0.
void BuildEdgeMap(const double* NormalizedPlane, long double EdgeThreshold, double* WorkPlane);

}  // namespace plate
