#include "plate/fast/approximate_gains.h"

#include <algorithm>
#include <cmath>

#include "plate/normalization.h"

namespace plate::fast {

namespace {

// How far the plain mean and deviation of a window may lie from the reference's.
//
// Mean. All samples are positive, so every partial sum lies below the exact sum Σ. The
// reference rounds each of its n additions twice (to 64 bits, then 53: together at most
// 2^-52.98 of the partial sum), the plain sum once per addition (at most n + 16 additions,
// lanes and their final sum included), and each divides by n with one more such rounding:
// the two means lie within (2n + 19) 2^-52.98 Σ / n of each other, which the bound below
// covers. (It also bounds the sum of their distances from the exact mean Σ / n.)
//
// Squares. With Q(m) the exact sum of (v - m)^2: the plain sum lies within (n + 20) 2^-53 Q(m)
// of Q(m) for its own mean m (the difference v - m rounded once, its square and the sum fused);
// the reference within (n 2^-52.98 + 2^-64) Q(m') for its mean m' (exact differences, squares
// and sums rounded as above); and Q(m) - Q(m') = n (m - m') (m + m' - 2 Σ / n), at most
// n dMean^2. Together at most the epsilon below.
//
// Deviation. sqrt(Q / n), rounded: |sqrt x - sqrt y| is at most sqrt |x - y|, and at most
// |x - y| / sqrt x; the roundings of both deviations add about 2^-52 of them.

// A little over 2^-52.9, a generous unit for the bounds below.
constexpr double Unit = 0x1.14p-53;

struct WindowDoubt {
    double mean, deviation;  // plain values
    double dMean, dDeviation;
};

WindowDoubt DoubtOf(const PlainWindowSums& sums, int w, int n) {
    WindowDoubt d;
    d.mean = sums.mean[w];
    d.dMean = (2.0 * n + 20) * Unit * d.mean;
    const double q = sums.squares[w];
    const double epsilon =
        (2.0 * n + 24) * Unit * (q + n * d.dMean * d.dMean) + 2.0 * n * d.dMean * d.dMean;
    const double x = q / n;
    d.deviation = std::sqrt(x);
    double spread = std::sqrt(epsilon / n);
    if (x > 0) spread = std::min(spread, epsilon / n / d.deviation);
    d.dDeviation =
        spread * (1 + 0x1p-40) + 0x1p-51 * (d.deviation + std::sqrt(epsilon / n)) + 0x1p-1000;
    return d;
}

}  // namespace

bool ApproximateGainsFrom(const PlainWindowSums& sums, double StdReference, double GainPeak,
                          ApproximateGains& out) {
    if (!std::isfinite(StdReference) || !std::isfinite(GainPeak)) return false;
    WindowDoubt doubt[WindowCount];
    for (int w = 0; w < WindowCount; ++w)
        doubt[w] =
            DoubtOf(sums, w, ColumnRange(w % WindowRanges).size * RowRange(w / WindowRanges).size);
    // The gain is continuous in the deviation up to StdReference + 40 (both of its formulas
    // give GainPeak at StdReference), with slope at most 0.6495 sqrt(weight) |GainPeak| for the
    // weights 0.005 and 0.00125: below 0.05 |GainPeak|. At StdReference + 40 it jumps to 1.
    const long double jump = static_cast<long double>(StdReference) + 40;
    const double slope = 0.05 * std::fabs(GainPeak);
    double largest = 0.0, spread = 0.0;
    for (int j = 0; j < NormBlocksY; ++j) {
        for (int i = 0; i < NormBlocksX; ++i) {
            const BlockWindows windows = WindowsOfBlock(i, j);
            for (int k = 0; k < 4; ++k) {
                const WindowDoubt& d = doubt[windows.corner[k]];
                if (d.deviation - d.dDeviation <= jump && jump <= d.deviation + d.dDeviation)
                    return false;
                const double gain = GainFor(d.deviation, StdReference, GainPeak);
                const double absGain = std::fabs(gain);
                // The gain as computed is the exact function's within 2^-52.9 on both sides.
                const double dGain = slope * d.dDeviation * (1 + 0x1p-40) +
                                     0x1p-50 * (absGain + slope * d.dDeviation) + 0x1p-1000;
                out.gains.mu[j][i][k] = d.mean;
                out.gains.gain[j][i][k] = gain;
                // (v - m') g' + m' against (v - m) g + m, |v - m'| < 256:
                // at most 256 |g - g'| + |m - m'| |1 - g|.
                spread = std::max(spread, 256 * dGain + d.dMean * (1 + absGain + dGain));
                largest = std::max(largest, 256 * (absGain + dGain) + 256);
            }
        }
    }
    // `largest` bounds the exact values of both formulas, |(v - m) g + m| < 256 |g| + 256. A is
    // v g + k1 with one rounding and k1 = m - m g to 2^-52 of |m| + |m g|, within
    // 2^-51 largest of its formula; the reference's N within 2^-52 largest of its own.
    out.largest = largest * (1 + 0x1p-48);
    out.spread = spread * (1 + 0x1p-40) + 0x1p-49 * largest;
    return std::isfinite(out.largest) && std::isfinite(out.spread);
}

}  // namespace plate::fast
