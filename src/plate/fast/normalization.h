// Fast block contrast normalization: the same NormalizedPlane as plate::NormalizeContrast, bit for
// bit, including the OverflowError of an output that does not fit a double.
#pragma once

#include "plate/fast/simd_level.h"
#include "plate/frame.h"

namespace plate::fast {

// Writes every element of NormalizedPlane: the processed area as the reference does, and 0.0
// everywhere else (so the plane needs no clearing beforehand).
void NormalizeContrast(const double* WorkPlane, double StdReference, double GainPeak,
                       double* NormalizedPlane, SimdLevel level);

}  // namespace plate::fast
