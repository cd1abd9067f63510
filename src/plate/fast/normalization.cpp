/*
 * Normalizes the contrast of a luminance plane in blocks: window means and deviations become gains
 * at the block corners, and these scale each pixel about a local mean. The full path tries a
 * vector kernel and falls back to the scalar code when there is none or it declines. The split
 * path stops after the gains, exact or approximate, so that a caller can finish the outputs later
 * or skip them.
 */
#include "plate/fast/normalization.h"

#include "plate/fast/normalization_windows.h"
#include "plate/fast/simd/kernel_table.h"

namespace plate::fast {

namespace {

// Visits each window twice, since the squares need the finished mean. Window (0, 0) has 24 x 18 =
// 432 samples, a full one 47 x 35 = 1645.
WindowStatistics ScalarWindowStatistics(const double* WorkPlane) {
    WindowStatistics stats;
    for (int r = 0; r < WindowRanges; ++r) {
        for (int c = 0; c < WindowRanges; ++c) {
            const Range columns = ColumnRange(c), rows = RowRange(r);
            const int n = columns.size * rows.size;
            double sum = 0.0;
            // The sum is rounded to double after every addition, so the row-by-row order is part
            // of the result: another order could change the last bits.
            for (int v = rows.first; v < rows.first + rows.size; ++v)
                for (int u = columns.first; u < columns.first + columns.size; ++u)
                    sum = static_cast<double>(static_cast<long double>(sum) +
                                              WorkPlane[PixelIndex(u, v)]);
            const double mean = WindowMean(sum, n);
            double squares = 0.0;
            for (int v = rows.first; v < rows.first + rows.size; ++v)
                for (int u = columns.first; u < columns.first + columns.size; ++u)
                    squares = AddSquare(squares, WorkPlane[PixelIndex(u, v)], mean);
            stats.mean[WindowIndex(c, r)] = mean;
            stats.deviation[WindowIndex(c, r)] = WindowDeviation(squares, n);
        }
    }
    return stats;
}

void ScalarNormalize(const double* WorkPlane, double StdReference, double GainPeak,
                     double* NormalizedPlane) {
    const BlockGains gains =
        GainsOfBlocks(ScalarWindowStatistics(WorkPlane), StdReference, GainPeak);
    BandProfiles profiles;
    for (int band = 0; band < NormBlocksY; ++band) {
        ProfilesOfBand(gains, band, profiles);
        for (int dy = 0; dy < NormBlockHeight; ++dy) {
            // Only the last row of a band uses the lower corners: with 35-row blocks, y = 34 takes
            // `bottom` and y = 35 starts the next band with `top`.
            const RowProfile& p = dy == NormBlockHeight - 1 ? profiles.bottom : profiles.top;
            const int y = band * NormBlockHeight + dy;
            for (int x = 0; x < NormAreaWidth; ++x) {
                const std::size_t i = PixelIndex(x, y);
                // Throws OverflowError on an output that does not fit a double; the elements
                // written before it keep their new values.
                NormalizedPlane[i] = NormalizedValue(WorkPlane[i], p.mu[x], p.gain[x]);
            }
        }
    }
}

// The kernels write the processed area only; the rest of the plane is 0.0, cleared first unless
// the caller knows it still is from an earlier call.
void Normalize(const double* WorkPlane, double StdReference, double GainPeak,
               double* NormalizedPlane, SimdLevel level, WindowScratch& scratch, bool inRange,
               double* largest, bool outsideClear) {
    if (!outsideClear) ClearOutsideArea(NormalizedPlane);
    if (largest) *largest = -1.0;  // not known unless a vector kernel finds it
    // The vector kernels decline planes outside the value range their proofs cover.
    const auto kernel = KernelsOf(level).NormalizeContrast;
    // A false return means that the kernel declined the plane, and the scalar code below then
    // computes the whole processed area.
    if (kernel && kernel(WorkPlane, StdReference, GainPeak, NormalizedPlane, inRange, largest,
                         scratch.samplesFor(level)))
        return;
    ScalarNormalize(WorkPlane, StdReference, GainPeak, NormalizedPlane);
}

}  // namespace

void NormalizeContrast(const double* WorkPlane, double StdReference, double GainPeak,
                       double* NormalizedPlane, SimdLevel level, WindowScratch& scratch) {
    // Nothing is promised about the values here, so `inRange` is false and the kernel has to check
    // them itself.
    Normalize(WorkPlane, StdReference, GainPeak, NormalizedPlane, level, scratch, false, nullptr,
              false);
}

void NormalizeLuminance(const double* WorkPlane, double StdReference, double GainPeak,
                        double* NormalizedPlane, SimdLevel level, WindowScratch& scratch,
                        double* largest, bool outsideClear) {
    // Passing true for `inRange` skips that check, so the caller must guarantee values in [0.5,
    // 255.5].
    Normalize(WorkPlane, StdReference, GainPeak, NormalizedPlane, level, scratch, true, largest,
              outsideClear);
}

bool GainsOfLuminance(const double* WorkPlane, double StdReference, double GainPeak,
                      BlockGains& gains, SimdLevel level, WindowScratch& scratch) {
    const auto kernel = KernelsOf(level).GainsOfLuminance;
    if (!kernel) return false;
    kernel(WorkPlane, StdReference, GainPeak, gains, scratch.samplesFor(level));
    return true;
}

// `gains` must belong to this same WorkPlane. Without the kernel, only the outside area and
// `largest` are written.
void NormalizeLuminanceWithGains(const double* WorkPlane, const BlockGains& gains,
                                 double* NormalizedPlane, SimdLevel level, double* largest,
                                 bool outsideClear) {
    if (!outsideClear) ClearOutsideArea(NormalizedPlane);
    if (largest) *largest = -1.0;
    // No gains are made at a level without this kernel.
    if (const auto kernel = KernelsOf(level).NormalizeWithGains)
        kernel(WorkPlane, gains, NormalizedPlane, largest);
}

bool ApproximateGainsOfLuminance(const double* WorkPlane, double StdReference, double GainPeak,
                                 ApproximateGains& gains, SimdLevel level) {
    const auto kernel = KernelsOf(level).SumWindowsPlainly;
    if (!kernel) return false;
    PlainWindowSums sums;
    kernel(WorkPlane, sums);
    // False can thus mean either no kernel at this level or sums that cannot give usable bounds;
    // the caller needs the exact gains in both cases.
    return ApproximateGainsFrom(sums, StdReference, GainPeak, gains);
}

bool OutputsFitDoubles(const BlockGains& gains) {
    // A largest gain of 1 gives a bound of about 512 and passes; 2^1015 gives slightly more than
    // 2^1023 and fails. A NaN bound compares false, so a NaN gain is reported as not fitting.
    return NormalizedMagnitudeBound(gains) <= 0x1p1023;
}

}  // namespace plate::fast
