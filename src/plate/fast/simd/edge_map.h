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

// The 1-2-1 sum of a row, N(x - 1) + 2 N(x) + N(x + 1), with the outside columns as 0: for
// columns 0 ... `columns` - 1 (and perhaps a few more) when `columns`, a multiple of W, leaves
// out at least the last vector of the row, for every column otherwise.
inline void RowSums(const double* row, double* sums, int columns = FrameWidth) {
    sums[0] = row[0] + row[0] + row[1];
    if (columns <= FrameWidth - W) {
        for (int x = 1; x < columns; x += W) {
            const VD centre = LoadD(row + x);
            StoreD(sums + x, (LoadD(row + x - 1) + LoadD(row + x + 1)) + (centre + centre));
        }
        return;
    }
    // Vectors over columns 1 ... 382; the last one overlaps its predecessor.
    for (int x = 1;; x += W) {
        if (x > FrameWidth - 1 - W) x = FrameWidth - 1 - W;
        const VD centre = LoadD(row + x);
        StoreD(sums + x, (LoadD(row + x - 1) + LoadD(row + x + 1)) + (centre + centre));
        if (x == FrameWidth - 1 - W) break;
    }
    sums[FrameWidth - 1] = row[FrameWidth - 2] + (row[FrameWidth - 1] + row[FrameWidth - 1]);
}

// The pixel decided exactly: EdgeSum with the reference's additions, squared and compared in
// extended precision. `rows`: the rows y - 1, y and y + 1 of the normalized plane.
[[gnu::noinline]] inline bool ExactEdgeDecision(const double* const (&rows)[3], int x,
                                                long double EdgeThreshold) {
    const long double sum = EdgeSumOfRows(rows, x);
    return sum * sum > EdgeThreshold;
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

// How the approximate sums decide, for a plane whose magnitudes are at most `largest`.
struct EdgeBand {
    enum Kind {
        Decide,    // by the band below
        AllEdges,  // every pixel is an edge (a negative threshold)
        NoEdges,   // no pixel can be one
        Decline,   // only the scalar kernels decide: sums could overflow, or the threshold
                   // lies within the uncertainty band
    } kind = Decline;
    // |approximation| >= sure: an edge; < unsure: not; rounded outwards.
    VD sure{}, unsure{};
};
// `extra`: what the approximations may err by beyond the kernel's own 2^-46 largest, doubled.
inline EdgeBand EdgeBandFor(double largest, long double EdgeThreshold, double extra = 0.0) {
    EdgeBand band;
    if (!(largest <= 0x1p1019)) return band;
    const double limit = EdgeLimit(EdgeThreshold);
    if (limit == 0.0 || limit == __builtin_inf()) {
        band.kind = limit == 0.0 ? EdgeBand::AllEdges : EdgeBand::NoEdges;
        return band;
    }
    const double width = largest * 0x1p-45 + extra + 0x1p-1000;
    if (!(limit > 4 * width)) return band;
    band.kind = EdgeBand::Decide;
    band.sure = Splat(__builtin_nextafter(limit + width, __builtin_inf()));
    band.unsure = Splat(__builtin_nextafter(limit - width, 0.0));
    return band;
}

// The decisions of every pixel when the band says they are all alike.
template <typename Decision>
inline void StoreUniformDecisions(const EdgeBand& band, Decision* decisions) {
    // Every lane set when every pixel is an edge, none when none is.
    const Mask all = LessEqual(Splat(band.kind == EdgeBand::AllEdges ? 0.0 : 1.0), Splat(0.5));
    for (std::size_t i = 0; i < PlaneSize; i += W) StoreDecisions(decisions + i, all);
}

// The decisions of row y from the 1-2-1 sums of the rows above and below it (`previous` and
// `next`, zeros outside the frame), in columns 0 ... `columns` - 1 (a multiple of W); exact(x)
// decides pixel x of the row exactly, for the few that the sums leave undecided.
template <typename Decision, typename Exact>
inline void DecideRow(const double* previous, const double* next, const EdgeBand& band,
                      Decision* out, Exact exact, int columns = FrameWidth) {
    for (int x = 0; x < columns; x += W) {
        const VD magnitude = Abs(LoadD(next + x) - LoadD(previous + x));
        const Mask isEdge = LessEqual(band.sure, magnitude);
        const Mask isNot = Less(magnitude, band.unsure);
        StoreDecisions(out + x, isEdge);
        const unsigned undecided = (LaneBits(isEdge) | LaneBits(isNot)) ^ AllLanes;
        if (undecided != 0) [[unlikely]] {
            for (int k = 0; k < W; ++k)
                if (undecided & (1u << k)) StoreDecision(out + x + k, exact(x + k));
        }
    }
}

// Walks the rows of a plane for the decisions: produce(y) gives row y (asked in increasing
// order, each once; the row must stay readable until row y + 2 has been asked for);
// decide(y, previous, next, rows) gets the row sums around row y and the rows themselves, as
// DecideRow takes them. Only rows 0 ... `rows` - 1 are decided, and their sums made for the
// first `columns` columns, as RowSums makes them.
template <typename Produce, typename Decide>
inline void WalkRowsForDecisions(Produce produce, Decide decide, int rowCount = FrameHeight,
                                 int columns = FrameWidth) {
    alignas(64) double sums[3][FrameWidth];
    alignas(64) static constexpr double zeros[FrameWidth] = {};
    const double* rows[3] = {nullptr, nullptr, nullptr};  // rows y - 1, y, y + 1
    int above = 0, centre = 1, below = 2;                 // their sums
    rows[1] = produce(0);
    RowSums(rows[1], sums[centre], columns);
    for (int y = 0; y < rowCount; ++y) {
        const double* next = zeros;
        rows[2] = nullptr;
        if (y + 1 < FrameHeight) {
            rows[2] = produce(y + 1);
            RowSums(rows[2], sums[below], columns);
            next = sums[below];
        }
        const double* const around[3] = {rows[0], rows[1], rows[2]};
        decide(y, y > 0 ? sums[above] : zeros, next, around);
        // Rotate: this row becomes the row above of the next one.
        rows[0] = rows[1];
        rows[1] = rows[2];
        const int oldAbove = above;
        above = centre;
        centre = below;
        below = oldAbove;
    }
}

// False, having written nothing, when the plane could make a sum overflow or its threshold lies
// within the uncertainty band; the scalar kernel handles those planes. `Decision` is double for
// the edge map in WorkPlane, std::int8_t for the flag plane of a run that does not show it.
// `known`: the plane's largest magnitude as LargestMagnitudeVec gives it, or negative when the
// caller does not know it.
template <typename Decision>
inline bool EdgeDecisionsVec(const double* NormalizedPlane, long double EdgeThreshold,
                             Decision* decisions, double known = -1.0) {
    const double largest =
        known >= 0.0 || known != known ? known : LargestMagnitudeVec(NormalizedPlane);
    const EdgeBand band = EdgeBandFor(largest, EdgeThreshold);
    switch (band.kind) {
        case EdgeBand::Decline:
            return false;
        case EdgeBand::AllEdges:
        case EdgeBand::NoEdges:
            StoreUniformDecisions(band, decisions);
            return true;
        case EdgeBand::Decide:
            break;
    }
    WalkRowsForDecisions(
        [&](int y) { return NormalizedPlane + PixelIndex(0, y); },
        [&](int y, const double* previous, const double* next, const double* const(&rows)[3]) {
            DecideRow(previous, next, band, decisions + PixelIndex(0, y),
                      [&](int x) { return ExactEdgeDecision(rows, x, EdgeThreshold); });
        });
    return true;
}

inline bool BuildEdgeMapVec(const double* NormalizedPlane, long double EdgeThreshold,
                            double* WorkPlane) {
    return EdgeDecisionsVec(NormalizedPlane, EdgeThreshold, WorkPlane);
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
