// Fast block contrast normalization: the same NormalizedPlane as plate::NormalizeContrast, bit for
// bit, including the OverflowError of an output that does not fit a double.
#pragma once

#include "plate/fast/approximate_gains.h"
#include "plate/fast/normalization_windows.h"
#include "plate/fast/simd_level.h"
#include "plate/fast/window_scratch.h"
#include "plate/frame.h"

namespace plate::fast {

// Writes every element of NormalizedPlane: the processed area as the reference does, and 0.0
// everywhere else (so the plane needs no clearing beforehand). The vector kernels keep their
// window samples in `scratch`.
void NormalizeContrast(const double* WorkPlane, double StdReference, double GainPeak,
                       double* NormalizedPlane, SimdLevel level, WindowScratch& scratch);

// The same for a plane that the luminance kernels wrote: all its values lie in [0.5, 255.5]
// (R x 0.299 + G x 0.587 + B x 0.114 + 0.5 with colour values 0 ... 255), the range the vector
// kernels need, so they skip checking it. `largest`, when not null, gets the largest magnitude
// in NormalizedPlane (NaN if it holds one) for BuildEdgeFlags, or -1.0 when it was not found.
// `outsideClear`: NormalizedPlane already holds 0.0 outside the processed area (an earlier call
// left it so, and nothing wrote there since), which then is not written again.
void NormalizeLuminance(const double* WorkPlane, double StdReference, double GainPeak,
                        double* NormalizedPlane, SimdLevel level, WindowScratch& scratch,
                        double* largest = nullptr, bool outsideClear = false);

// NormalizeLuminance in two halves, for a run that may take the edge flags straight from the
// gains (BuildEdgeFlagsOfLuminance) instead of from NormalizedPlane: first the gains of every
// block corner (false, having done nothing, at the scalar level), then the outputs.
bool GainsOfLuminance(const double* WorkPlane, double StdReference, double GainPeak,
                      BlockGains& gains, SimdLevel level, WindowScratch& scratch);
void NormalizeLuminanceWithGains(const double* WorkPlane, const BlockGains& gains,
                                 double* NormalizedPlane, SimdLevel level, double* largest,
                                 bool outsideClear = false);

// Gains of a luminance plane from plain statistics, with their bounds (approximate_gains.h).
// False where those cannot stand in, and at the scalar level.
bool ApproximateGainsOfLuminance(const double* WorkPlane, double StdReference, double GainPeak,
                                 ApproximateGains& gains, SimdLevel level);

// Whether no output of the gains can fail to fit a double: then normalizing with them cannot
// raise OverflowError.
bool OutputsFitDoubles(const BlockGains& gains);

}  // namespace plate::fast
