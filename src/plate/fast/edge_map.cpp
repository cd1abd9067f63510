#include "plate/fast/edge_map.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "plate/edge_map.h"
#include "plate/fast/simd/kernel_table.h"

namespace plate::fast {

namespace {

bool Exceeds(double e, long double EdgeThreshold) {
    // Widening before squaring keeps 1e200 from overflowing in extended precision. The test is
    // strict, and false for NaN: with threshold 100, both 10 and -10 fail.
    const long double sum = e;
    return sum * sum > EdgeThreshold;
}

// The largest magnitude in the plane; NaN when the plane holds one.
double LargestMagnitude(const double* plane) {
    double largest = 0.0;
    for (std::size_t i = 0; i < PlaneSize; ++i) {
        const double a = std::fabs(plane[i]);
        if (!(a <= largest)) largest = a;  // keeps a NaN once met
        // Returning at once is what preserves the NaN: the next comparison against it would be
        // false too and replace it.
        if (std::isnan(largest)) return largest;
    }
    return largest;
}

// EdgeSum with the reference's additions, for planes whose sums cannot overflow.
// Unrolled: as a loop of three, its speed rose and fell by a fifth with where the code lay.
double ExactEdgeSum(const double* plane, int x, int y) {
    double sum = 0.0;
#pragma GCC unroll 2
    for (int ny = y - 1; ny <= y + 1; ny += 2) {  // the middle row has weight 0 throughout
        if (ny < 0 || ny >= FrameHeight) continue;
#pragma GCC unroll 3
        for (int nx = x - 1; nx <= x + 1; ++nx) {
            if (nx < 0 || nx >= FrameWidth) continue;
            const long double weight = EdgeKernel[3 * (nx - x + 1) + (ny - y + 1)];
            sum = static_cast<double>(sum + weight * plane[PixelIndex(nx, ny)]);
        }
    }
    return sum;
}

void ScalarEdgeMap(const double* NormalizedPlane, long double EdgeThreshold, double* WorkPlane) {
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            WorkPlane[PixelIndex(x, y)] =
                Exceeds(ExactEdgeSum(NormalizedPlane, x, y), EdgeThreshold) ? EdgeValue
                                                                            : NoEdgeValue;
}

}  // namespace

double EdgeLimit(long double EdgeThreshold) {
    if (Exceeds(0.0, EdgeThreshold)) return 0.0;
    const double largest = std::numeric_limits<double>::max();
    // A NaN threshold also ends here, as every comparison with it is false.
    if (!Exceeds(largest, EdgeThreshold)) return std::numeric_limits<double>::infinity();
    // Non-negative doubles are ordered like their bit patterns, and the test is monotone in e.
    std::uint64_t low = 0, high = std::bit_cast<std::uint64_t>(largest);  // low fails, high passes
    // The gap halves each round while low keeps failing and high keeps passing, so at a gap of 1
    // high is the smallest passing pattern.
    while (high - low > 1) {
        const std::uint64_t mid = low + (high - low) / 2;
        if (Exceeds(std::bit_cast<double>(mid), EdgeThreshold))
            high = mid;
        else
            low = mid;
    }
    // For threshold 100 this is the next double above 10, because 10 squared does not exceed 100.
    return std::bit_cast<double>(high);
}

bool BuildEdgeFlags(const double* NormalizedPlane, long double EdgeThreshold, std::int8_t* flags,
                    SimdLevel level, double largest) {
    const auto kernel = KernelsOf(level).BuildEdgeFlags;
    return kernel && kernel(NormalizedPlane, EdgeThreshold, flags, largest);
}

bool BuildEdgeFlagsOfLuminance(const double* WorkPlane, const BlockGains& gains,
                               long double EdgeThreshold, std::int8_t* flags, SimdLevel level) {
    const auto kernel = KernelsOf(level).NormalizedEdgeFlags;
    return kernel && kernel(WorkPlane, gains, EdgeThreshold, flags);
}

bool BuildEdgeFlagsOfApproximateGains(const double* WorkPlane, const ApproximateGains& gains,
                                      long double EdgeThreshold, std::int8_t* flags,
                                      SimdLevel level,
                                      const std::function<const BlockGains&()>& exactGains) {
    const auto kernel = KernelsOf(level).ApproximateEdgeFlags;
    return kernel && kernel(WorkPlane, gains, EdgeThreshold, flags, exactGains);
}

void ExpandEdgeFlags(const std::int8_t* flags, double* WorkPlane) {
    for (std::size_t i = 0; i < PlaneSize; ++i) WorkPlane[i] = flags[i] ? EdgeValue : NoEdgeValue;
}

void BuildEdgeMap(const double* NormalizedPlane, long double EdgeThreshold, double* WorkPlane,
                  SimdLevel level) {
    const auto kernel = KernelsOf(level).BuildEdgeMap;
    if (kernel && kernel(NormalizedPlane, EdgeThreshold, WorkPlane)) return;
    // Magnitudes up to 2^1019 keep every partial sum of eight terms below 2^1022; beyond that the
    // reference itself decides whether and where a sum overflows.
    if (!(LargestMagnitude(NormalizedPlane) <= 0x1p1019)) {
        plate::BuildEdgeMap(NormalizedPlane, EdgeThreshold, WorkPlane);
        return;
    }
    ScalarEdgeMap(NormalizedPlane, EdgeThreshold, WorkPlane);
}

}  // namespace plate::fast
