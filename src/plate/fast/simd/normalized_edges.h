// Edge flags straight from the luminance and the block gains of its normalization, for a run
// that does not show NormalizedPlane: the plane is never written out and read back, and its
// values are not even computed exactly, only closely enough for the edge decisions. (With
// AVX-512 most decisions are then taken in single precision, see FloatEdgeDecisions.)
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

#if PLATE_SIMD_WIDTH == 8
// The decisions in single precision, sixteen pixels a vector, on top of the double ones: the
// rows of approximations A = v x gain + k1 are made in doubles as above, then rounded to floats,
// and the 1-2-1 sums and their difference taken in floats. Against the double kernel's
// difference from the same A, that errs by at most 8 x 2^-24 M for rounding the eight A that
// count and 20 x 2^-24 M (1 + 2^-20) for the float operations (each 1-2-1 sum 6, the difference
// 8, in units of 2^-24 M), the double kernel's own roundings adding 20 x 2^-53 M: below
// 2^-19 M, M bounding every |A|, and 2^-140 more for underflow. A float magnitude at least
// that far beyond the double band's thresholds is decided as the double kernel decides it; the
// rest, a few pixels a frame, go to the double decision and from there, if need be, to the
// exact one.
struct FloatBand {
    __m512 sure, unsure;
};

// False where floats cannot serve: sums could overflow them (M > 2^120), or their error would
// take more than a quarter of the band's lower threshold.
inline bool FloatBandFor(const EdgeBand& band, double largest, FloatBand& out) {
    if (!(largest <= 0x1p120)) return false;
    const double error = largest * 0x1p-19 + 0x1p-140;
    if (!(error <= 0.25 * band.unsure[0])) return false;
    // Rounded outwards, in doubles and then into floats: up for `sure`, down for `unsure`.
    const double sure = __builtin_nextafter(band.sure[0] + error, __builtin_inf());
    const double unsure = __builtin_nextafter(band.unsure[0] - error, 0.0);
    float sureF = static_cast<float>(sure), unsureF = static_cast<float>(unsure);
    if (static_cast<double>(sureF) < sure) sureF = __builtin_nextafterf(sureF, __builtin_inff());
    if (static_cast<double>(unsureF) > unsure) unsureF = __builtin_nextafterf(unsureF, 0.0f);
    out = {_mm512_set1_ps(sureF), _mm512_set1_ps(unsureF)};
    return true;
}

// The double kernel's 1-2-1 sum at column x (< FrameWidth - 1), with RowSums' operations.
inline double RowSumAt(const double* row, int x) {
    return x == 0 ? row[0] + row[0] + row[1] : (row[x - 1] + row[x + 1]) + (row[x] + row[x]);
}

// The double kernel's decision of pixel x from the rows of A above and below it: 1 an edge, 0
// not, -1 undecided.
inline int DoubleDecision(const double* above, const double* below, int x, const EdgeBand& band) {
    const double magnitude = __builtin_fabs(RowSumAt(below, x) - RowSumAt(above, x));
    if (magnitude >= band.sure[0]) return 1;
    return magnitude < band.unsure[0] ? 0 : -1;
}

// Doubles x ... x + 15 of a row (x a multiple of 8 from a 64-byte boundary) rounded to floats.
// (The masked conversions: GCC 12's unmasked ones pass an undefined vector.)
inline __m512i FloatsAt(const double* row, int x) {
    const __m256 low = _mm512_maskz_cvtpd_ps(0xFF, _mm512_load_pd(row + x));
    const __m256 high = _mm512_maskz_cvtpd_ps(0xFF, _mm512_load_pd(row + x + W));
    return _mm512_castps_si512(_mm512_insertf32x8(_mm512_castps256_ps512(low), high, 1));
}

// Rows 0 ... rows - 1 decided in columns 0 ... columns - 1 (a multiple of 16, at most
// FrameWidth - 32): produce(y, row) fills the doubles of row y of A (rows asked in increasing
// order, each once, up to row `rows`; A must be 0 from column `columns` on), exact(x, y) decides
// a pixel exactly.
template <typename Produce, typename Exact>
inline void FloatEdgeDecisions(const EdgeBand& band, const FloatBand& floatBand, int rows,
                               int columns, std::int8_t* flags, Produce produce, Exact exact) {
    constexpr int F = 16;                            // floats per vector
    alignas(64) double doubles[3][FrameWidth] = {};  // A of row y in doubles[y % 3]
    alignas(64) float sums[3][FrameWidth] = {};      // its 1-2-1 sums in floats
    alignas(64) static constexpr double zeroRow[FrameWidth] = {};
    alignas(64) static constexpr float zeroSums[FrameWidth] = {};
    // Row y of A and its float sums. The floats are paired from the doubles in registers and
    // their neighbours shifted in from the vectors beside: storing them and reading them back at
    // an offset of one would wait on the stores each time.
    const auto make = [&](int y) {
        double* row = doubles[y % 3];
        produce(y, row);
        float* sum = sums[y % 3];
        __m512i before = _mm512_setzero_si512(), current = FloatsAt(row, 0);
        for (int x = 0; x < columns; x += F) {
            const __m512i after = x + F < columns ? FloatsAt(row, x + F) : _mm512_setzero_si512();
            const __m512 left = _mm512_castsi512_ps(_mm512_alignr_epi32(current, before, F - 1));
            const __m512 right = _mm512_castsi512_ps(_mm512_alignr_epi32(after, current, 1));
            const __m512 centre = _mm512_castsi512_ps(current);
            _mm512_store_ps(
                sum + x, _mm512_add_ps(_mm512_add_ps(left, right), _mm512_add_ps(centre, centre)));
            before = current;
            current = after;
        }
    };
    make(0);
    const __m512 magnitudeMask = _mm512_castsi512_ps(_mm512_set1_epi32(0x7FFFFFFF));
    for (int y = 0; y < rows; ++y) {
        make(y + 1);
        const float* previous = y > 0 ? sums[(y - 1) % 3] : zeroSums;
        const float* next = sums[(y + 1) % 3];
        std::int8_t* out = flags + PixelIndex(0, y);
        for (int x = 0; x < columns; x += F) {
            const __m512 magnitude =
                _mm512_and_ps(_mm512_sub_ps(_mm512_load_ps(next + x), _mm512_load_ps(previous + x)),
                              magnitudeMask);
            const __mmask16 isEdge = _mm512_cmp_ps_mask(magnitude, floatBand.sure, _CMP_GE_OQ);
            const __mmask16 isNot = _mm512_cmp_ps_mask(magnitude, floatBand.unsure, _CMP_LT_OQ);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_movm_epi8(isEdge));
            unsigned undecided = static_cast<unsigned>(~(isEdge | isNot)) & 0xFFFFu;
            if (undecided != 0) [[unlikely]] {
                const double* above = y > 0 ? doubles[(y - 1) % 3] : zeroRow;
                const double* below = doubles[(y + 1) % 3];
                for (; undecided != 0; undecided &= undecided - 1) {
                    const int px = x + __builtin_ctz(undecided);
                    const int decision = DoubleDecision(above, below, px, band);
                    out[px] = (decision < 0 ? exact(px, y) : decision == 1) ? -1 : 0;
                }
            }
        }
    }
}
#endif

// False, having written nothing, where the band would be too wide for the limit or the sums
// could overflow. `largest` bounds |N| and |v x gain + k1| for these gains; `spread` bounds how
// far v x gain + k1 may lie from N beyond the 2^-50.6 largest of exact gains. exactGains()
// gives the reference's gains, for the pixels left undecided.
template <typename ExactGains>
inline bool NormalizedEdgeFlagsVec(const double* WorkPlane, const BlockGains& gains, double largest,
                                   double spread, long double EdgeThreshold, std::int8_t* flags,
                                   ExactGains exactGains) {
    const EdgeBand band = EdgeBandFor(largest, EdgeThreshold, 16 * spread);
    switch (band.kind) {
        case EdgeBand::Decline:
            return false;
        case EdgeBand::AllEdges:
        case EdgeBand::NoEdges:
            StoreUniformDecisions(band, flags);
            return true;
        case EdgeBand::Decide:
            break;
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
    const auto approximateRow = [&](int y, double* row) {
        const int dy = y % NormBlockHeight;
        if (dy == 0) TermProfilesOfBand(gains, y / NormBlockHeight, top, bottom);
        ApproximateRow(WorkPlane + PixelIndex(0, y), dy == NormBlockHeight - 1 ? bottom : top, row);
    };
    const auto exact = [&](int x, int y) {
        return ExactEdgeDecisionOfLuminance(WorkPlane, exactGains(), x, y, EdgeThreshold);
    };
#if PLATE_SIMD_WIDTH == 8
    FloatBand floatBand;
    if (FloatBandFor(band, largest, floatBand)) {
        FloatEdgeDecisions(
            band, floatBand, DecidedRows, DecidedColumns, flags,
            [&](int y, double* row) {
                if (y < NormAreaHeight)
                    approximateRow(y, row);
                else  // the ring row held row y - 3
                    __builtin_memset(row, 0, NormAreaWidth * sizeof(double));
            },
            exact);
        return true;
    }
#endif
    // Row y lives in ring[y % 3]; columns right of the processed area are never written.
    alignas(64) double ring[3][FrameWidth] = {};
    WalkRowsForDecisions(
        [&](int y) -> const double* {
            double* row = ring[y % 3];
            if (y < NormAreaHeight) {
                approximateRow(y, row);
            } else if (y < NormAreaHeight + 3) {  // each buffer once; they stay 0.0 afterwards
                __builtin_memset(row, 0, NormAreaWidth * sizeof(double));
            }
            return row;
        },
        [&](int y, const double* previous, const double* next, const double* const(&)[3]) {
            DecideRow(
                previous, next, band, flags + PixelIndex(0, y), [&](int x) { return exact(x, y); },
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

// The plain statistics of one window `width` columns wide (approximate_gains.h): one
// accumulator for each vector of a window row, so that no addition waits for another of the
// same row; the rows read as they lie.
template <int width>
inline void PlainWindowSumsOf(const double* first, int height, double& sum, double& mean,
                              double& squares) {
    constexpr int Full = width / W, Vectors = (width + W - 1) / W;
    const int n = width * height;
    // Reading past a 47-column window's end stays inside the frame (column 353 at most); those
    // lanes are cleared.
    VD acc[Vectors];
    for (VD& a : acc) a = Splat(0.0);
    for (int r = 0; r < height; ++r) {
        const double* row = first + PixelIndex(0, r);
#pragma GCC unroll 16
        for (int k = 0; k < Vectors; ++k) {
            const VD v = LoadD(row + k * W);
            acc[k] += k < Full ? v : KeepLanes(v, width - k * W);
        }
    }
    VD total = Splat(0.0);
    for (const VD& a : acc) total += a;
    sum = LaneSum(total);
    mean = sum / n;
    const VD m = Splat(mean);
    for (VD& a : acc) a = Splat(0.0);
    for (int r = 0; r < height; ++r) {
        const double* row = first + PixelIndex(0, r);
#pragma GCC unroll 16
        for (int k = 0; k < Vectors; ++k) {
            const VD d = LoadD(row + k * W) - m;
            const VD kept = k < Full ? d : KeepLanes(d, width - k * W);
            acc[k] = FusedMultiplyAdd(kept, kept, acc[k]);
        }
    }
    total = Splat(0.0);
    for (const VD& a : acc) total += a;
    squares = LaneSum(total);
}

inline void PlainWindowSumsVec(const double* WorkPlane, PlainWindowSums& out) {
    for (int w = 0; w < WindowCount; ++w) {
        const Range columns = ColumnRange(w % WindowRanges), rows = RowRange(w / WindowRanges);
        const double* first = WorkPlane + PixelIndex(columns.first, rows.first);
        static_assert(ColumnRange(0).size == 24 && ColumnRange(1).size == 24);
        if (columns.size == NormBlockWidth)
            PlainWindowSumsOf<NormBlockWidth>(first, rows.size, out.sum[w], out.mean[w],
                                              out.squares[w]);
        else
            PlainWindowSumsOf<24>(first, rows.size, out.sum[w], out.mean[w], out.squares[w]);
    }
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
