/*
 * Stretches or keeps the contrast of each block around its local mean. For each block, the mean
 * and deviation of four shifted windows are measured first; each pixel then selects among them by
 * its offset, turns the deviation into a gain and scales its distance from the mean. The windows
 * reach into neighbouring blocks, so WorkPlane must stay unchanged throughout and NormalizedPlane
 * must be separate storage.
 */
#include "plate/normalization.h"

#include <algorithm>
#include <cmath>

#include "plate/conversions.h"

namespace plate {

namespace {
constexpr double NarrowWeight = 0.005;  // below StdReference
constexpr double WideWeight = 0.00125;  // from StdReference to StdReference + 40

// Offsets of the corner windows B, C and D from the sample position.
constexpr int CornerDx[4] = {0, NormBlockWidth, 0, NormBlockWidth};
constexpr int CornerDy[4] = {0, 0, NormBlockHeight, NormBlockHeight};

// Whole-number weight of an offset inside the block: 0 for all but the last offset, 1 there.
int EdgeWeight(int offset, int last) {
    // With last = 46, offset 20 gives 20 / 46 = 0 in integer division, and offset 46 has remainder
    // 0 and gives 46 / 46 = 1.
    return offset % last != 0 ? (offset % last) / last : offset / last;
}
}  // namespace

// With r = 20 and a peak of 3, sigma 10 gives 3 / (100 x 0.005 + 1) = 2, and so does sigma 40 with
// 400 x 0.00125. A negative or NaN sigma fails both range tests and gets gain 1.
double GainFor(double sigma, double StdReference, double GainPeak) {
    const long double r = StdReference;
    if (sigma >= 0 && sigma < r) {
        const long double d = static_cast<long double>(sigma) - r;
        return static_cast<double>(GainPeak / (d * NarrowWeight * d + 1));
    }
    if (sigma >= r && sigma < r + 40) {
        const long double d = static_cast<long double>(sigma) - r;
        return static_cast<double>(GainPeak / (d * WideWeight * d + 1));
    }
    return 1.0;
}

CornerStatistics BlockCornerStatistics(const double* WorkPlane, int x0, int y0) {
    // The sample set is the window centred on the block origin, cut at the frame; the shifted
    // windows of corners B, C and D are cut where it is cut.
    const int u0 = std::max(0, x0 - 23), u1 = std::min(FrameWidth - 1, x0 + 23);
    const int v0 = std::max(0, y0 - 17), v1 = std::min(FrameHeight - 1, y0 + 17);
    CornerStatistics stats;
    // The block at the origin keeps columns 0 to 23 and rows 0 to 17, so n = 24 x 18 = 432; an
    // uncut window has 47 x 35 = 1645 samples.
    stats.n = (u1 - u0 + 1) * (v1 - v0 + 1);

    // Each sum is rounded to double after every addition, so the order of the loops and the width
    // of the accumulator affect the last bits of the result.
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (int v = v0; v <= v1; ++v)
        for (int u = u0; u <= u1; ++u)
            for (int k = 0; k < 4; ++k)
                sum[k] =
                    static_cast<double>(static_cast<long double>(sum[k]) +
                                        WorkPlane[PixelIndex(u + CornerDx[k], v + CornerDy[k])]);
    for (int k = 0; k < 4; ++k)
        stats.mean[k] = static_cast<double>(static_cast<long double>(sum[k]) / stats.n);

    // A second pass, because the squared distances need the finished means.
    double squares[4] = {0.0, 0.0, 0.0, 0.0};
    for (int v = v0; v <= v1; ++v)
        for (int u = u0; u <= u1; ++u)
            for (int k = 0; k < 4; ++k) {
                const long double d = static_cast<long double>(
                                          WorkPlane[PixelIndex(u + CornerDx[k], v + CornerDy[k])]) -
                                      stats.mean[k];
                squares[k] = static_cast<double>(squares[k] + d * d);
            }
    for (int k = 0; k < 4; ++k)
        stats.deviation[k] =
            static_cast<double>(std::sqrt(static_cast<long double>(squares[k]) / stats.n));
    return stats;
}

void NormalizeContrast(const double* WorkPlane, double StdReference, double GainPeak,
                       double* NormalizedPlane) {
    // Origins run 0, 35, ... 210 down and 0, 47, ... 282 across; the next ones, 245 and 329, pass
    // the limits.
    for (int y0 = 0; y0 < NormOriginLimitY; y0 += NormBlockHeight) {
        for (int x0 = 0; x0 < NormOriginLimitX; x0 += NormBlockWidth) {
            const CornerStatistics s = BlockCornerStatistics(WorkPlane, x0, y0);
            for (int y = y0; y < y0 + NormBlockHeight; ++y) {
                for (int x = x0; x < x0 + NormBlockWidth; ++x) {
                    const int a = EdgeWeight(x - x0, NormBlockWidth - 1);
                    const int b = EdgeWeight(y - y0, NormBlockHeight - 1);
                    // As a and b are 0 or 1, this picks one corner's mean: A inside the block, B
                    // in its last column, C in its last row and D where they meet.
                    const double mu = static_cast<double>(
                        ((1 - a) * static_cast<long double>(s.mean[0]) + a * s.mean[1]) * (1 - b) +
                        ((1 - a) * static_cast<long double>(s.mean[2]) + a * s.mean[3]) * b);
                    const double sigma = static_cast<double>(
                        ((1 - a) * static_cast<long double>(s.deviation[0]) + a * s.deviation[1]) *
                            (1 - b) +
                        ((1 - a) * static_cast<long double>(s.deviation[2]) + a * s.deviation[3]) *
                            b);
                    const double gain = GainFor(sigma, StdReference, GainPeak);
                    const std::size_t i = PixelIndex(x, y);
                    // A pixel of 120 with mu 100 and gain 2 becomes 140. The result is not
                    // clamped: 10 becomes -80.
                    NormalizedPlane[i] =
                        RoundToDouble((static_cast<long double>(WorkPlane[i]) - mu) * gain + mu);
                }
            }
        }
    }
}

}  // namespace plate
