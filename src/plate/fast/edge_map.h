// Fast edge map: the same WorkPlane as plate::BuildEdgeMap, bit for bit, including the
// OverflowError of an EdgeSum that does not fit a double.
#pragma once

#include <cstdint>
#include <functional>

#include "plate/fast/approximate_gains.h"
#include "plate/fast/normalization_windows.h"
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

// The edge decisions as flags, -1 at an edge pixel and 0 elsewhere, for a run that does not
// need the edge map in WorkPlane. Returns false, having written nothing, where only the scalar
// kernels decide (the scalar level, planes whose sums could overflow, thresholds within the
// uncertainty band); the run then builds the edge map in WorkPlane instead.
// `largest`: NormalizedPlane's largest magnitude (NaN if it holds one) when known, as
// NormalizeLuminance gives it; negative when not.
bool BuildEdgeFlags(const double* NormalizedPlane, long double EdgeThreshold, std::int8_t* flags,
                    SimdLevel level, double largest = -1.0);

// The same flags for the plane that NormalizeLuminanceWithGains would make from WorkPlane (a
// luminance plane) and `gains`, without making it. False, having written nothing, where
// BuildEdgeFlags might decline that plane.
bool BuildEdgeFlagsOfLuminance(const double* WorkPlane, const BlockGains& gains,
                               long double EdgeThreshold, std::int8_t* flags, SimdLevel level);

// The same from approximate gains; exactGains() gives the reference's gains of the plane, which
// decide the pixels that the approximate ones leave in doubt (rarely any). False, having
// written nothing, where the doubt is too wide for the threshold or sums could overflow.
bool BuildEdgeFlagsOfApproximateGains(const double* WorkPlane, const ApproximateGains& gains,
                                      long double EdgeThreshold, std::int8_t* flags,
                                      SimdLevel level,
                                      const std::function<const BlockGains&()>& exactGains);

// The edge map or filtered edge map in WorkPlane that the flags stand for.
void ExpandEdgeFlags(const std::int8_t* flags, double* WorkPlane);

}  // namespace plate::fast
