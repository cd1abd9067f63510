// Block contrast normalization: WorkPlane (luminance) -> the processed area of NormalizedPlane.
#pragma once

#include "plate/frame.h"

namespace plate {

// The processed area: rows 0 ... 244 and columns 0 ... 328, cut into 7 x 7 blocks of 47 x 35.
inline constexpr int NormBlockWidth = 47;
inline constexpr int NormBlockHeight = 35;
inline constexpr int NormOriginLimitX = 288;  // block origins x0 < 288
inline constexpr int NormOriginLimitY = 216;  // block origins y0 < 216
inline constexpr int NormAreaWidth = 329;
inline constexpr int NormAreaHeight = 245;

// The gain for local deviation sigma, StdReference r and GainPeak g: g at sigma = r, falling off
// on both sides, 1 from r + 40 on.
double GainFor(double sigma, double StdReference, double GainPeak);

// Mean and population standard deviation of the four corner windows of a block, and the number
// of samples they share.
struct CornerStatistics {
    int n = 0;
    double mean[4] = {};       // corners A, B, C, D
    double deviation[4] = {};  // corners A, B, C, D
};
CornerStatistics BlockCornerStatistics(const double* WorkPlane, int x0, int y0);

// Writes every element of the processed area of NormalizedPlane and nothing else.
void NormalizeContrast(const double* WorkPlane, double StdReference, double GainPeak,
                       double* NormalizedPlane);

}  // namespace plate
