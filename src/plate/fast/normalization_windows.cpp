#include "plate/fast/normalization_windows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "plate/conversions.h"

namespace plate::fast {

double WindowMean(double sum, int n) {
    return static_cast<double>(static_cast<long double>(sum) / n);
}

double WindowDeviation(double squares, int n) {
    return static_cast<double>(std::sqrt(static_cast<long double>(squares) / n));
}

double NormalizedValue(double value, double mu, double gain) {
    return RoundToDouble((static_cast<long double>(value) - mu) * gain + mu);
}

namespace {
// The blend of the four corners with whole-number weights a (last column) and b (last row),
// evaluated as the general formula is.
double Blend(const double (&corner)[4], int a, int b) {
    return static_cast<double>(((1 - a) * static_cast<long double>(corner[0]) + a * corner[1]) *
                                   (1 - b) +
                               ((1 - a) * static_cast<long double>(corner[2]) + a * corner[3]) * b);
}
}  // namespace

BlockGains GainsOfBlocks(const WindowStatistics& stats, double StdReference, double GainPeak) {
    // With finite statistics the blend's weights of 0 and 1 pick one corner's values exactly, and
    // a corner's gain is its window's: 81 gains instead of 196. Otherwise a weight of 0 still
    // counts (0 x infinity is NaN), and the blend is evaluated as it is written.
    const auto isFinite = [](double v) { return std::isfinite(v); };
    const bool finite =
        std::all_of(std::begin(stats.mean), std::end(stats.mean), isFinite) &&
        std::all_of(std::begin(stats.deviation), std::end(stats.deviation), isFinite);
    double gainOf[WindowCount];
    if (finite)
        for (int w = 0; w < WindowCount; ++w)
            gainOf[w] = GainFor(stats.deviation[w], StdReference, GainPeak);
    BlockGains gains;
    for (int j = 0; j < NormBlocksY; ++j) {
        for (int i = 0; i < NormBlocksX; ++i) {
            const BlockWindows w = WindowsOfBlock(i, j);
            double mean[4], deviation[4];
            for (int k = 0; k < 4; ++k) {
                mean[k] = stats.mean[w.corner[k]];
                deviation[k] = stats.deviation[w.corner[k]];
            }
            // Corner k is selected by a = k & 1 (last column) and b = k >> 1 (last row).
            for (int k = 0; k < 4; ++k) {
                const int a = k & 1, b = k >> 1;
                gains.mu[j][i][k] = finite ? mean[k] : Blend(mean, a, b);
                gains.gain[j][i][k] = finite
                                          ? gainOf[w.corner[k]]
                                          : GainFor(Blend(deviation, a, b), StdReference, GainPeak);
            }
        }
    }
    return gains;
}

void ProfilesOfBand(const BlockGains& gains, int band, BandProfiles& profiles) {
    for (int i = 0; i < NormBlocksX; ++i) {
        for (int dx = 0; dx < NormBlockWidth; ++dx) {
            const int x = i * NormBlockWidth + dx;
            const int a = dx == NormBlockWidth - 1 ? 1 : 0;
            profiles.top.mu[x] = gains.mu[band][i][a];
            profiles.top.gain[x] = gains.gain[band][i][a];
            profiles.bottom.mu[x] = gains.mu[band][i][2 + a];
            profiles.bottom.gain[x] = gains.gain[band][i][2 + a];
        }
    }
}

double NormalizedMagnitudeBound(const BlockGains& gains) {
    double largestGain = 0.0;
    for (const auto& bandRow : gains.gain)
        for (const auto& block : bandRow)
            for (const double gain : block) {
                const double magnitude = std::fabs(gain);
                if (!(magnitude <= largestGain)) largestGain = magnitude;  // keeps a NaN
                if (std::isnan(largestGain)) return largestGain;
            }
    return (256 * largestGain + 256) * (1 + 0x1p-40);
}

void ClearOutsideArea(double* NormalizedPlane) {
    for (int y = 0; y < NormAreaHeight; ++y)
        std::fill(NormalizedPlane + PixelIndex(NormAreaWidth, y),
                  NormalizedPlane + PixelIndex(0, y + 1), 0.0);
    std::fill(NormalizedPlane + PixelIndex(0, NormAreaHeight), NormalizedPlane + PlaneSize, 0.0);
}

}  // namespace plate::fast
