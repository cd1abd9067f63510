// Vector edge map.
//
// Only the edge decision is stored, so EdgeSum itself need not be reproduced: it is enough to
// know on which side of EdgeLimit its magnitude lies. The vector kernel computes EdgeSum by the
// separable form (row below minus row above, each a 1-2-1 sum) in plain double arithmetic. With
// every |N| <= M, the reference's five additions, each rounded twice, err by at most
// 5 x 2^-52.99 x 8M, and the approximation by at most 24 x 2^-53 M, together below 2^-47 M; a
// band of 2^-45 M (plus 2^-1000 for subnormal arithmetic) around EdgeLimit therefore holds every
// pixel that the approximation cannot decide, and those few are computed exactly.
#pragma once

#include "plate/fast/simd/chain_filter.h"
#include "plate/fast/simd/vec.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

inline double LargestMagnitudeVec(const double* plane) {
    VD largest = Splat(0.0);
    VI ordered = SplatI(-1);
    for (std::size_t i = 0; i < PlaneSize; i += W) {
        const VD a = Abs(LoadD(plane + i));
        ordered &= a == a;
        largest = Max(largest, a);
    }
    if (!AllSet(ordered)) return __builtin_nan("");
    double result = 0.0;
    for (int k = 0; k < W; ++k) result = largest[k] > result ? largest[k] : result;
    return result;
}

// The 1-2-1 sum of a row, N(x - 1) + 2 N(x) + N(x + 1), with the outside columns as 0.
inline void RowSums(const double* row, double* sums) {
    // Vectors over columns 1 ... 382; the last one overlaps its predecessor.
    for (int x = 1;; x += W) {
        if (x > FrameWidth - 1 - W) x = FrameWidth - 1 - W;
        const VD centre = LoadD(row + x);
        StoreD(sums + x, (LoadD(row + x - 1) + LoadD(row + x + 1)) + (centre + centre));
        if (x == FrameWidth - 1 - W) break;
    }
    sums[0] = row[0] + row[0] + row[1];
    sums[FrameWidth - 1] = row[FrameWidth - 2] + (row[FrameWidth - 1] + row[FrameWidth - 1]);
}

// The pixel decided exactly: EdgeSum with the reference's additions, squared and compared in
// extended precision.
[[gnu::noinline]] inline double ExactEdgeDecision(const double* NormalizedPlane, int x, int y,
                                                  long double EdgeThreshold) {
    const long double sum = EdgeSumAt(NormalizedPlane, x, y);
    return sum * sum > EdgeThreshold ? EdgeValue : NoEdgeValue;
}

// W decisions stored as W doubles (EdgeValue / NoEdgeValue) or as W flag bytes (-1 / 0).
inline void StoreDecisions(double* out, Mask isEdge) {
    StoreD(out, Blend(isEdge, Splat(EdgeValue), Splat(NoEdgeValue)));
}
inline void StoreDecisions(std::int8_t* out, Mask isEdge) {
    const std::uint64_t bytes = EdgeFlagPatterns.pattern[LaneBits(isEdge)];
    __builtin_memcpy(out, &bytes, W);
}
inline void StoreDecision(double* out, bool edge) { *out = edge ? EdgeValue : NoEdgeValue; }
inline void StoreDecision(std::int8_t* out, bool edge) { *out = edge ? -1 : 0; }

// False, having written nothing, when the plane could make a sum overflow or its threshold lies
// within the uncertainty band; the scalar kernel handles those planes. `Decision` is double for
// the edge map in WorkPlane, std::int8_t for the flag plane of a run that does not show it.
// `known`: the plane's largest magnitude as LargestMagnitudeVec gives it, or negative when the
// caller does not know it.
template <typename Decision>
inline bool EdgeDecisionsVec(const double* NormalizedPlane, long double EdgeThreshold,
                             Decision* decisions, double known = -1.0) {
    const double largest = known >= 0.0 || known != known ? known
                                                          : LargestMagnitudeVec(NormalizedPlane);
    if (!(largest <= 0x1p1019)) return false;
    const double limit = EdgeLimit(EdgeThreshold);
    if (limit == 0.0 || limit == __builtin_inf()) {
        // Every lane set when every pixel is an edge, none when none is.
        const Mask all = LessEqual(Splat(limit == 0.0 ? 0.0 : 1.0), Splat(0.5));
        for (std::size_t i = 0; i < PlaneSize; i += W) StoreDecisions(decisions + i, all);
        return true;
    }
    const double band = largest * 0x1p-45 + 0x1p-1000;
    if (!(limit > 4 * band)) return false;
    // |approximation| >= sure: an edge; < unsure: not; rounded outwards.
    const VD sure = Splat(__builtin_nextafter(limit + band, __builtin_inf()));
    const VD unsure = Splat(__builtin_nextafter(limit - band, 0.0));

    alignas(64) double sums[3][FrameWidth];
    alignas(64) static constexpr double zeros[FrameWidth] = {};
    double* above = sums[0];
    double* centre = sums[1];
    double* below = sums[2];
    RowSums(NormalizedPlane, centre);
    const double* previous = zeros;
    for (int y = 0; y < FrameHeight; ++y) {
        const double* next = zeros;
        if (y + 1 < FrameHeight) {
            RowSums(NormalizedPlane + PixelIndex(0, y + 1), below);
            next = below;
        }
        Decision* out = decisions + PixelIndex(0, y);
        for (int x = 0; x < FrameWidth; x += W) {
            const VD magnitude = Abs(LoadD(next + x) - LoadD(previous + x));
            const Mask isEdge = LessEqual(sure, magnitude);
            const Mask isNot = Less(magnitude, unsure);
            StoreDecisions(out + x, isEdge);
            const unsigned undecided = (LaneBits(isEdge) | LaneBits(isNot)) ^ AllLanes;
            if (undecided != 0) [[unlikely]] {
                for (int k = 0; k < W; ++k)
                    if (undecided & (1u << k))
                        StoreDecision(out + x + k,
                                      ExactEdgeDecision(NormalizedPlane, x + k, y,
                                                        EdgeThreshold) == EdgeValue);
            }
        }
        // Rotate: this row's sums become the row above of the next one.
        double* const oldAbove = above;
        above = centre;
        centre = below;
        below = oldAbove;
        previous = above;
    }
    return true;
}

inline bool BuildEdgeMapVec(const double* NormalizedPlane, long double EdgeThreshold,
                            double* WorkPlane) {
    return EdgeDecisionsVec(NormalizedPlane, EdgeThreshold, WorkPlane);
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
