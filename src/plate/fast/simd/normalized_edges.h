// Edge flags straight from the luminance and the block gains of its normalization, for a run
// that does not show NormalizedPlane: the plane is never written out and read back, and its
// values are not even computed exactly, only closely enough for the edge decisions.
//
// The vector edge kernel decides from EdgeSum approximated in plain double arithmetic, and every
// pixel within a band of 2^-45 M of the limit (M bounding every |N|) exactly (see edge_map.h);
// its own error budget is below 2^-47 M. Here each N is approximated further by
// A = v x gain + k1, one fused rounding, where the reference computes (v - mu) x gain + mu with
// three roundings and the exact corner terms are v x gain + k1 + k2 (normalization.h). With
// |v x gain|, |k1|, |(v - mu) x gain| and |N| all at most M (the gains' magnitude bound), A lies
// within 2^-53 (2M + 2M + M) + 2^-63 M < 2^-50.6 M of N, which moves the weighted sum of eight
// values by less than 2^-47.6 M: the total stays below 2^-46 M, inside the band. The band is
// taken for 2M all the same, for margin. Undecided pixels are decided from the exact values of
// their neighbours, each computed by the reference's operation.
#pragma once

#include "plate/fast/approximate_gains.h"
#include "plate/fast/simd/edge_map.h"
#include "plate/fast/simd/normalization.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

// The corner terms (mu and gain) of pixel (x, y) of the processed area.
struct CornerTerms {
    double mu, gain;
};
inline CornerTerms CornerTermsAt(const BlockGains& gains, int x, int y) {
    const int a = x % NormBlockWidth == NormBlockWidth - 1 ? 1 : 0;
    const int b = y % NormBlockHeight == NormBlockHeight - 1 ? 1 : 0;
    const int band = y / NormBlockHeight, block = x / NormBlockWidth;
    return {gains.mu[band][block][2 * b + a], gains.gain[band][block][2 * b + a]};
}

// The reference's NormalizedPlane element (x, y): 0.0 outside the processed area.
inline double ExactNormalizedAt(const double* WorkPlane, const BlockGains& gains, int x, int y) {
    if (x >= NormAreaWidth || y >= NormAreaHeight) return 0.0;
    const CornerTerms terms = CornerTermsAt(gains, x, y);
    return NormalizedValue(WorkPlane[PixelIndex(x, y)], terms.mu, terms.gain);
}

// The exact decision of pixel (x, y) from its neighbours' exact normalized values.
[[gnu::noinline]] inline bool ExactEdgeDecisionOfLuminance(const double* WorkPlane,
                                                           const BlockGains& gains, int x, int y,
                                                           long double EdgeThreshold) {
    double values[3][FrameWidth];  // only columns x - 1 ... x + 1 are written and read
    const double* rows[3] = {nullptr, nullptr, nullptr};
    for (int dy = -1; dy <= 1; ++dy) {
        const int ny = y + dy;
        if (ny < 0 || ny >= FrameHeight) continue;
        for (int nx = x - 1; nx <= x + 1; ++nx)
            if (nx >= 0 && nx < FrameWidth)
                values[dy + 1][nx] = ExactNormalizedAt(WorkPlane, gains, nx, ny);
        rows[dy + 1] = values[dy + 1];
    }
    const long double sum = EdgeSumOfRows(rows, x);
    return sum * sum > EdgeThreshold;
}

// Row y of the processed area approximated: v x gain + k1 for each pixel of the area, 0.0 in
// the columns right of it (which `out` must already hold).
inline void ApproximateRow(const double* work, const TermProfile& p, double* out) {
    int x = 0;
    for (; x + W <= NormAreaWidth; x += W)
        StoreD(out + x, FusedMultiplyAdd(LoadD(work + x), LoadD(p.gain + x), LoadD(p.k1 + x)));
    for (; x < NormAreaWidth; ++x) out[x] = __builtin_fma(work[x], p.gain[x], p.k1[x]);
}

// False, having written nothing, where the band would be too wide for the limit or the sums
// could overflow. `largest` bounds |N| and |v x gain + k1| for these gains; `spread` bounds how
// far v x gain + k1 may lie from N beyond the 2^-50.6 largest of exact gains. exactGains()
// gives the reference's gains, for the pixels left undecided.
template <typename ExactGains>
inline bool NormalizedEdgeFlagsVec(const double* WorkPlane, const BlockGains& gains,
                                   double largest, double spread, long double EdgeThreshold,
                                   std::int8_t* flags, ExactGains exactGains) {
    const EdgeBand band = EdgeBandFor(largest, EdgeThreshold, 16 * spread);
    switch (band.kind) {
        case EdgeBand::Decline: return false;
        case EdgeBand::AllEdges:
        case EdgeBand::NoEdges: StoreUniformDecisions(band, flags); return true;
        case EdgeBand::Decide: break;
    }
    // Right of column 329 and below row 245 every neighbour of a pixel lies outside the processed
    // area, where N is 0.0: EdgeSum is 0, below the limit of any band that decides (limit > 0).
    constexpr int DecidedRows = NormAreaHeight + 1;
    constexpr int DecidedColumns = (NormAreaWidth + 1 + W - 1) / W * W;
    static_assert(DecidedColumns <= FrameWidth - W);
    for (int y = 0; y < DecidedRows; ++y)
        __builtin_memset(flags + PixelIndex(DecidedColumns, y), 0, FrameWidth - DecidedColumns);
    __builtin_memset(flags + PixelIndex(0, DecidedRows), 0, PlaneSize - PixelIndex(0, DecidedRows));
    TermProfile top, bottom;
    // Row y lives in ring[y % 3]; columns right of the processed area are never written.
    alignas(64) double ring[3][FrameWidth] = {};
    WalkRowsForDecisions(
        [&](int y) -> const double* {
            double* row = ring[y % 3];
            if (y < NormAreaHeight) {
                const int dy = y % NormBlockHeight;
                if (dy == 0) TermProfilesOfBand(gains, y / NormBlockHeight, top, bottom);
                ApproximateRow(WorkPlane + PixelIndex(0, y), dy == NormBlockHeight - 1 ? bottom : top,
                               row);
            } else if (y < NormAreaHeight + 3) {  // each buffer once; they stay 0.0 afterwards
                __builtin_memset(row, 0, NormAreaWidth * sizeof(double));
            }
            return row;
        },
        [&](int y, const double* previous, const double* next, const double* const (&)[3]) {
            DecideRow(
                previous, next, band, flags + PixelIndex(0, y),
                [&](int x) {
                    return ExactEdgeDecisionOfLuminance(WorkPlane, exactGains(), x, y,
                                                        EdgeThreshold);
                },
                DecidedColumns);
        },
        DecidedRows, DecidedColumns);
    return true;
}

// The same from the exact gains, taking the band for twice their magnitude bound.
inline bool NormalizedEdgeFlagsVec(const double* WorkPlane, const BlockGains& gains,
                                   long double EdgeThreshold, std::int8_t* flags) {
    return NormalizedEdgeFlagsVec(WorkPlane, gains, 2 * NormalizedMagnitudeBound(gains), 0.0,
                                  EdgeThreshold, flags,
                                  [&]() -> const BlockGains& { return gains; });
}

// Lanes n ... W - 1 of v cleared (none when n >= W).
inline VD KeepLanes(VD v, int n) {
    VI lane;
    for (int k = 0; k < W; ++k) lane[k] = k;
    return Select(lane < SplatI(n), v, Splat(0.0));
}

inline double LaneSum(VD v) {
    double sum = 0.0;
    for (int k = 0; k < W; ++k) sum += v[k];
    return sum;
}

// The plain statistics of every window (approximate_gains.h): two accumulators per sum, the
// rows read as they lie.
inline void PlainWindowSumsVec(const double* WorkPlane, PlainWindowSums& out) {
    for (int w = 0; w < WindowCount; ++w) {
        const Range columns = ColumnRange(w % WindowRanges), rows = RowRange(w / WindowRanges);
        const double* first = WorkPlane + PixelIndex(columns.first, rows.first);
        const int width = columns.size, n = columns.size * rows.size;
        // Reading past a 47-column window's end stays inside the frame (column 353 at most);
        // those lanes are cleared.
        VD a = Splat(0.0), b = Splat(0.0);
        for (int r = 0; r < rows.size; ++r) {
            const double* row = first + PixelIndex(0, r);
            int x = 0;
            for (; x + 2 * W <= width; x += 2 * W) {
                a += LoadD(row + x);
                b += LoadD(row + x + W);
            }
            for (; x < width; x += W) a += KeepLanes(LoadD(row + x), width - x);
        }
        const double sum = LaneSum(a + b);
        const double mean = sum / n;
        const VD m = Splat(mean);
        a = Splat(0.0);
        b = Splat(0.0);
        for (int r = 0; r < rows.size; ++r) {
            const double* row = first + PixelIndex(0, r);
            int x = 0;
            for (; x + 2 * W <= width; x += 2 * W) {
                const VD d0 = LoadD(row + x) - m, d1 = LoadD(row + x + W) - m;
                a = FusedMultiplyAdd(d0, d0, a);
                b = FusedMultiplyAdd(d1, d1, b);
            }
            for (; x < width; x += W) {
                const VD d = KeepLanes(LoadD(row + x) - m, width - x);
                a = FusedMultiplyAdd(d, d, a);
            }
        }
        out.sum[w] = sum;
        out.mean[w] = mean;
        out.squares[w] = LaneSum(a + b);
    }
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
