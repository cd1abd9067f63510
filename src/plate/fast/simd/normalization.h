// Vector block contrast normalization.
//
// The reference evaluates every operation in extended precision and stores it as a double, so
// each stored value is rounded twice: to 64 significant bits, then to 53. Vector units round
// once, to 53 bits. The kernels below therefore carry the exact error of each rounded operation
// and either reproduce the two roundings exactly (window sums) or prove that every value within
// the reference's rounding error of the exact result rounds to the same double (squares and
// outputs), redoing the rare undecided lane with the scalar extended-precision operation.
//
// The proofs assume luminance: every element that the windows read lies in [0.5, 256), so it is
// a multiple of 2^-53, and a difference of two such values (or of one and a window mean) is exact
// in 64 bits. Planes outside that range go to the scalar kernel.
//
// Lanes are windows while summing (windows of one shape side by side, read through in-register
// transposes of each lane's row), and pixels of a row while writing the output.
#pragma once

#include "plate/fast/simd/vec.h"

namespace plate::fast::PLATE_SIMD_NAMESPACE {

// The rows and columns that the windows read.
inline constexpr int SampledWidth = 306 + NormBlockWidth;    // columns 0 ... 352
inline constexpr int SampledHeight = 228 + NormBlockHeight;  // rows 0 ... 262
static_assert(ColumnRange(WindowRanges - 1).first + NormBlockWidth == SampledWidth);
static_assert(RowRange(WindowRanges - 1).first + NormBlockHeight == SampledHeight);

inline bool InLuminanceRange(const double* WorkPlane) {
    VD low = Splat(256.0), high = Splat(0.0);
    double lowScalar = 256.0, highScalar = 0.0;
    for (int y = 0; y < SampledHeight; ++y) {
        const double* row = WorkPlane + PixelIndex(0, y);
        int x = 0;
        for (; x + W <= SampledWidth; x += W) {
            const VD v = LoadD(row + x);
            low = Min(low, v);
            high = Max(high, v);
        }
        for (; x < SampledWidth; ++x) {
            lowScalar = row[x] < lowScalar ? row[x] : lowScalar;
            highScalar = row[x] > highScalar ? row[x] : highScalar;
        }
    }
    // The comparisons are false for NaN, which is thereby refused as well.
    return AllSet((low >= Splat(0.5)) & (high < Splat(256.0))) && lowScalar >= 0.5 &&
           highScalar < 256.0;
}

// sum + v rounded as the reference rounds it. With s = sum + v rounded once and e its exact
// error, the 64-bit rounding of sum + v is s + (e rounded to a multiple of g = ulp(s) / 2^11);
// adding 1.5 x 2^52 g to e and taking it off again does exactly that rounding, ties to even
// included, and the final addition rounds the 64-bit value once more to 53 bits. (Just below a
// power of two the 64-bit grid is g / 2, but there every candidate rounds to s anyway.)
// `ordered`: sum >= v is known, so the cheaper error term applies.
template <bool ordered>
inline VD AddRoundedTwice(VD sum, VD v) {
    const VD s = sum + v;
    const VD e = ordered ? v - (s - sum) : TwoSumError(sum, v, s);
    const VD c = BinadeOf(s) * 0x1.8p-11;
    return s + ((e + c) - c);
}

// n samples added to `sum` with one rounding each, which is what the reference's two roundings
// give unless the first of them can land on a midpoint between two doubles (a rounding to 64 bits
// that does not land on one leaves sum + v on the same side of every midpoint, and the rounding
// to 53 bits then agrees with a single one). With s = sum + v rounded once and e its exact error
// (exact because sum >= 256 > v), u = s + e x f rounded once (one fused multiply-add) equals s
// only when |e| f is at most half the gap from s to its neighbour on e's side; sum + v then lies
// at least that half-gap times (1 - 1/f) from the midpoint there, and with f = 1 + 2^-11 + 2^-20,
// (1 - 1/f) > 2^-11: more than half a 64-bit unit at the midpoint (2^-64 binade(s) for a
// half-gap of 2^-53 binade(s), 2^-65 binade(s) below a power of two s, where the half-gap is
// 2^-54 binade(s)). The midpoint on the other side is a whole half-gap away. The chain from one
// sum to the next is a single addition, where AddRoundedTwice needs six; false, with `sum`
// unchanged, when a lane came too near a midpoint or a sum is below 256, and the chunk is then
// tried again with `tiesAllowed` and, if declined once more, summed by AddRoundedTwice.
//
// With `tiesAllowed`, for the chunks declined so, most of which are exact ties: when sum + v is
// itself a midpoint between two doubles (|e| equals half the gap), it needs 54 bits, so its
// rounding to 64 bits leaves it unchanged and its rounding to 53 breaks the tie to even as a
// single rounding does. Only the lanes within half a 64-bit unit of a midpoint but not on it
// are declined then (|e| >= binade(s) (2^-53 - 2^-64); just below a power of two s the gap is
// half as large, but there every value between the 64-bit rounding and s rounds to s), and any
// sum is allowed: the error comes from TwoSum, which needs no ordering.
inline constexpr double MidpointTestFactor = 1 + 0x1p-11 + 0x1p-20;
template <bool tiesAllowed>
inline bool AddChunkRoundedOnce(VD& sum, const VD* samples, int n) {
    if constexpr (!tiesAllowed)
        if (LaneBits(Less(sum, Splat(256.0))) != 0) return false;
    VD s = sum;
    Mask clear = EveryLane();  // the lanes that kept clear of every midpoint so far
#pragma GCC unroll 8
    for (int j = 0; j < n; ++j) {
        const VD v = samples[j];
        const VD next = s + v;
        if constexpr (tiesAllowed) {
            const VD binade = BinadeOf(next);
            const VD e = Abs(TwoSumError(s, v, next));
            clear &= ~(LessEqual(binade * (0x1p-53 - 0x1p-64), e) & Less(e, binade * 0x1p-53));
        } else {
            const VD e = v - (next - s);
            clear = EqualWhere(clear, FusedMultiplyAdd(e, Splat(MidpointTestFactor), next), next);
        }
        s = next;
    }
    if (LaneBits(clear) != AllLanes) return false;
    sum = s;
    return true;
}

// squares + (v - mean)^2 as the reference rounds it (the difference is exact in 64 bits, its
// square and the sum are rounded to 64 bits, the sum then to 53), taken as s = squares + dh^2
// rounded once (one fused multiply-add), v - mean = dh + dl exactly. The error of s is
// e = dh^2 - z with z = s - squares, which is exact where z <= squares: s >= squares, so both
// are multiples of ulp(squares), and their difference is a double when below 2^53 ulp(squares)
// = 2 binade(squares), and otherwise rounds to above squares. The other lanes, at a window's
// start and now and then in its first samples, are left undecided. So W = squares + d^2 is
// s + t, t = e + 2 dh dl, to about 2^-100 W (dl^2 and two roundings of a term at most half an
// ulp of s), and the reference lies within 2^-64 (d^2 + W) <= 2^-63 W of W. The chain from one
// sum to the next is the single fused multiply-add. `undecided` gets a bit for each lane to
// redo.
//
// The test: u = s + t x f rounded once (one fused multiply-add) equals s only when |t| f is at
// most half the gap from s to its neighbour on t's side, so that W lies at least that half-gap
// times (1 - 1/f) inside s's rounding interval. The half-gap is 2^-53 binade(s), or 2^-54 s on
// the lower side of a power of two s, and s < 2 binade(s); with f = 1 + 2^-9 + 2^-16,
// (1 - 1/f) > 2^-9 (1 + 2^-8), so that distance exceeds 2^-63 s (1 + 2^-8), more than the
// reference's error and the approximation's together: the reference rounds to s as well.
// Should the reference's value lie on the other side of s than t, it lies within 2^-63 W of s,
// far inside the smaller half-gap. NaN fails the test.
inline constexpr double SquareTestFactor = 1 + 0x1p-9 + 0x1p-16;
inline VD AddSquareVec(VD squares, VD v, VD mean, unsigned& undecided) {
    // |v - mean| = dh + dl exactly: the larger minus the smaller, whose error Fast2Sum gives.
    const VD hi = Max(v, mean), lo = Min(v, mean);
    const VD dh = hi - lo;
    const VD dl = (hi - dh) - lo;
    const VD s = FusedMultiplyAdd(dh, dh, squares);
    const VD z = s - squares;
    const VD t = FusedMultiplyAdd(dh + dh, dl, FusedMultiplyAdd(dh, dh, -z));
    const Mask decided =
        EqualWhere(LessEqual(z, squares), FusedMultiplyAdd(t, Splat(SquareTestFactor), s), s);
    undecided = LaneBits(decided) ^ AllLanes;
    return s;
}

// What the output of one block corner needs: v x gain + k equals (v - mu) x gain + mu, with
// k = mu - mu x gain held exactly enough as k1 + k2, and `offset` bounds the reference's
// rounding error apart from its part proportional to the result.
struct OutputTerms {
    double gain, k1, k2, offset;
};
inline OutputTerms TermsOf(double mu, double gain) {
    const double m1 = mu * gain;
    const double m2 = __builtin_fma(mu, gain, -m1);  // mu x gain == m1 + m2 exactly
    const double k1 = mu - m1;
    const double bb = k1 - mu;
    const double ke = (mu - (k1 - bb)) + (-m1 - bb);  // mu - m1 == k1 + ke exactly
    const double k2 = ke - m2;
    const double absGain = gain < 0 ? -gain : gain, absK1 = k1 < 0 ? -k1 : k1;
    const double absM1 = m1 < 0 ? -m1 : m1;
    // The reference's three roundings to 64 bits put it within 2^-64 (|P| + |X|) of the exact
    // T = (v - mu) gain + mu, P the product and X its sum with mu, which is at most
    // 2^-63 |T| + 2^-64 mu; the slack of the test takes the first part. The approximation errs by
    // less than 2^-102 (256 |gain| + |k1| + |mu gain|), and 2^-1000 covers underflow.
    const double offset =
        mu * (0x1p-64 + 0x1p-94) + (256 * absGain + absK1 + absM1) * 0x1p-100 + 0x1p-1000;
    return {gain, k1, k2, offset};
}

// (v - mu) x gain + mu as the reference rounds it, from v x gain + k1 + k2: the exact T is r + f
// up to the approximation error above. `decided` gets the lanes where r is the reference's
// value; the others, overflowing ones included (the test fails on infinities and NaN), are
// redone one at a time.
inline constexpr double OutputSlack = 0x1p-62 + 0x1p-92;
inline VD NormalizedVec(VD v, VD gain, VD k1, VD k2, VD offset, Mask& decided) {
    const VD a1 = v * gain;
    const VD a2 = FusedMultiplyAdd(v, gain, -a1);
    const VD s = a1 + k1;
    const VD e = TwoSumError(a1, k1, s);
    const VD t = e + (a2 + k2);
    const VD r = s + t;
    // Valid when |s| >= |t|, which every lane that passes the test below satisfies: passing
    // needs |r| >= 2^53 offset, far above the size of t.
    const VD f = t - (r - s);
    // The product is exact (a power of two times the factor), so the fused form rounds as the
    // separate subtraction would.
    const VD limit = FusedMultiplyAdd(
        BinadeOf(r),
        Blend(PowerOfTwoMask(r), Splat(0x1p-54 - OutputSlack), Splat(0x1p-53 - OutputSlack)),
        -offset);
    decided = Less(Abs(f), limit);
    return r;
}

// The windows are summed W at a time, one in each lane of a vector; lane k of a group reads its
// window row by row, and the W rows of a chunk of W columns are transposed into W vectors, one
// per sample position. A lane may sum several windows of the same width one after another (its
// sums start again at 0 where the next window begins), so that windows of different heights fill
// the lanes with little idle time: with 8 lanes, 8 groups of 1,645 to 1,704 steps instead of one
// shape per group, where a lone full-size window kept a group of 8 lanes busy.
inline constexpr int MaxGroupRows = 72;
inline constexpr int MaxGroups = 16;
struct WindowGroup {
    int width = 0;
    int rows = 0;  // the longest lane's; a lane that ends sooner reads its last row again
    // For each group row b: the window of each lane that ends just before it and the one that
    // begins with it (-1 for none), and the lanes where one does.
    std::int16_t ending[MaxGroupRows + 1][W] = {}, starting[MaxGroupRows + 1][W] = {};
    unsigned endingLanes[MaxGroupRows + 1] = {}, startingLanes[MaxGroupRows + 1] = {};
    std::int64_t rowStart[MaxGroupRows][W] = {};  // plane index of each lane's row b, column 0
};
struct WindowGroups {
    WindowGroup group[MaxGroups];
    int count = 0;
};

constexpr int WindowWidth(int window) { return ColumnRange(window % WindowRanges).size; }
constexpr int WindowHeight(int window) { return RowRange(window / WindowRanges).size; }

// The windows of one width shared out among `lanes` lanes, longest first, each to the lane with
// the fewest rows so far; laneRows gets each lane's total. Returns the longest lane's rows.
constexpr int ShareWindows(int width, int lanes, int (&laneOf)[WindowCount],
                           int (&laneRows)[WindowCount]) {
    for (int l = 0; l < lanes; ++l) laneRows[l] = 0;
    for (int w = 0; w < WindowCount; ++w) laneOf[w] = -1;
    for (int height = RowRange(WindowRanges - 1).size; height > 0; --height) {
        for (int w = 0; w < WindowCount; ++w) {
            if (WindowWidth(w) != width || WindowHeight(w) != height) continue;
            int lane = 0;
            for (int l = 1; l < lanes; ++l)
                if (laneRows[l] < laneRows[lane]) lane = l;
            laneOf[w] = lane;
            laneRows[lane] += height;
        }
    }
    int longest = 0;
    for (int l = 0; l < lanes; ++l) longest = laneRows[l] > longest ? laneRows[l] : longest;
    return longest;
}

constexpr void AddGroupsOfWidth(int width, WindowGroups& out) {
    int windows = 0;
    for (int w = 0; w < WindowCount; ++w) windows += WindowWidth(w) == width;
    // As many groups as make the fewest steps in all, with lanes of at most MaxGroupRows rows
    // (about two full-height windows): fewer and longer lanes would pack tighter, but the groups
    // summed together are what keeps the vector units busy.
    int laneOf[WindowCount] = {}, laneRows[WindowCount] = {};
    int groups = 0, best = -1;
    for (int g = 1; g * W <= windows + W - 1; ++g) {
        const int longest = ShareWindows(width, g * W, laneOf, laneRows);
        if (longest <= MaxGroupRows && (best < 0 || g * longest < best))
            best = g * longest, groups = g;
    }
    ShareWindows(width, groups * W, laneOf, laneRows);
    // Lanes of similar length go together: longest lanes first.
    int order[WindowCount] = {};
    for (int l = 0; l < groups * W; ++l) order[l] = l;
    for (int i = 1; i < groups * W; ++i)
        for (int j = i; j > 0 && laneRows[order[j]] > laneRows[order[j - 1]]; --j) {
            const int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    for (int g = 0; g < groups; ++g) {
        WindowGroup& group = out.group[out.count++];
        group.width = width;
        group.rows = laneRows[order[g * W]];
        for (int b = 0; b <= MaxGroupRows; ++b)
            for (int k = 0; k < W; ++k) group.ending[b][k] = group.starting[b][k] = -1;
        for (int k = 0; k < W; ++k) {
            const int lane = order[g * W + k];
            int row = 0;
            std::int64_t last = 0;
            for (int w = 0; w < WindowCount; ++w) {
                if (laneOf[w] != lane) continue;
                const Range columns = ColumnRange(w % WindowRanges),
                            rows = RowRange(w / WindowRanges);
                group.starting[row][k] = static_cast<std::int16_t>(w);
                group.startingLanes[row] |= 1u << k;
                for (int v = 0; v < rows.size; ++v)
                    group.rowStart[row + v][k] = last =
                        static_cast<std::int64_t>(PixelIndex(columns.first, rows.first + v));
                row += rows.size;
                group.ending[row][k] = static_cast<std::int16_t>(w);
                group.endingLanes[row] |= 1u << k;
            }
            for (; row < group.rows; ++row) group.rowStart[row][k] = last;
        }
    }
}

constexpr WindowGroups PackWindows() {
    WindowGroups out;
    AddGroupsOfWidth(NormBlockWidth, out);
    AddGroupsOfWidth(ColumnRange(0).size, out);
    return out;
}

inline constexpr WindowGroups PackedWindows = PackWindows();
static_assert(PackedWindows.count <= MaxGroups);
static_assert([] {
    int windows = 0;
    for (int g = 0; g < PackedWindows.count; ++g)
        for (int b = 0; b <= PackedWindows.group[g].rows; ++b)
            windows += __builtin_popcount(PackedWindows.group[g].endingLanes[b]);
    return windows == WindowCount;  // each window has a lane (and only one, by construction)
}());

// Groups are summed a few at a time: enough independent chains to keep the vector units busy,
// and their transposed samples, kept for the second pass, stay in the second-level cache.
inline constexpr int BatchGroups = 4;
inline constexpr int MaxGroupSamples = [] {
    int most = 0;
    for (int g = 0; g < PackedWindows.count; ++g) {
        const int samples = PackedWindows.group[g].rows * PackedWindows.group[g].width;
        most = samples > most ? samples : most;
    }
    return most;
}();

// A row of a window is whole chunks of W samples and, for the 47-column windows, one chunk of
// W - 1 at its end.
static_assert(24 % W == 0 && NormBlockWidth % W == W - 1);

// Visits every sample of every group in each lane's order: step(g, b, c, samples, chunk) gets the
// chunk sample vectors of group row b of group g that begin at column c, with chunk (W or W - 1)
// as a std::integral_constant. All groups advance together, chunk by chunk whatever their
// widths, so that their independent chains overlap throughout.
template <typename Step>
inline void ForEachChunk(const double* WorkPlane, const WindowGroup* groups, int count, Step step) {
    int chunks[BatchGroups] = {}, most = 0;
    int row[BatchGroups] = {}, column[BatchGroups] = {};  // of each group's next chunk
    for (int g = 0; g < count; ++g) {
        chunks[g] = groups[g].rows * ((groups[g].width + W - 1) / W);
        most = chunks[g] > most ? chunks[g] : most;
    }
    for (int q = 0; q < most; ++q) {
#pragma GCC unroll 4
        for (int g = 0; g < BatchGroups; ++g) {
            if (g >= count || q >= chunks[g]) continue;
            const WindowGroup& group = groups[g];
            const int b = row[g], c = column[g];
            const bool whole = group.width - c >= W;
            if (whole && c + W < group.width)
                column[g] += W;
            else
                column[g] = 0, ++row[g];
            VD samples[W];
            // Reading past a 47-column window's end stays inside the frame (column 353 at
            // most); that sample is not used.
#pragma GCC unroll 8
            for (int k = 0; k < W; ++k) samples[k] = LoadD(WorkPlane + group.rowStart[b][k] + c);
            Transpose(samples);
            if (whole)
                step(g, b, c, samples, std::integral_constant<int, W>{});
            else
                step(g, b, c, samples, std::integral_constant<int, W - 1>{});
        }
    }
}

// The lanes that AddSquareVec left undecided, one at a time in extended precision, in line (a
// call would spill the loop's vector registers).
[[gnu::always_inline]] inline VD RedoSquares(VD next, unsigned undecided, VD squares, VD v,
                                             VD mean) {
    for (int k = 0; k < W; ++k)
        if (undecided & (1u << k)) next[k] = AddSquare(squares[k], v[k], mean[k]);
    return next;
}

// Each group's room in the buffer of kept samples, which the caller provides (WindowScratch):
// close to a megabyte at eight lanes, too much for the stack.
inline constexpr int SampleRoom = MaxGroupSamples + W;
inline constexpr std::size_t WindowSampleBytes = sizeof(VD) * BatchGroups * SampleRoom;

inline int WindowSamples(int window) { return WindowWidth(window) * WindowHeight(window); }

inline void SumBatch(const double* WorkPlane, const WindowGroup* groups, int count,
                     WindowStatistics& stats, VD* const buffer) {
    VD sum[BatchGroups];
    int fresh[BatchGroups];  // sample index where the latest window of the group began
    for (int g = 0; g < count; ++g) sum[g] = Splat(0.0), fresh[g] = 0;
    // A lane whose window ends before group row b has its mean; one where a window begins starts
    // its sum again.
    const auto windowsEnd = [&](int g, int b, int first) {
        const WindowGroup& group = groups[g];
        for (int k = 0; k < W; ++k) {
            if (group.endingLanes[b] & (1u << k)) {
                const int w = group.ending[b][k];
                stats.mean[w] = WindowMean(sum[g][k], WindowSamples(w));
            }
            if (b > 0 && group.startingLanes[b] & (1u << k)) sum[g][k] = 0.0, fresh[g] = first;
        }
    };
    ForEachChunk(WorkPlane, groups, count, [&](int g, int b, int c, const VD* samples, auto chunk) {
        constexpr int n = decltype(chunk)::value;
        const int first = b * groups[g].width + c;
        if (c == 0 && b > 0 && (groups[g].endingLanes[b] | groups[g].startingLanes[b])) [[unlikely]]
            windowsEnd(g, b, first);
        // A short chunk's spare vector goes where the next chunk's first one will, or to the
        // spare room after the group's samples.
        VD* kept = buffer + g * SampleRoom + first;
#pragma GCC unroll 8
        for (int j = 0; j < W; ++j) kept[j] = samples[j];
        if (AddChunkRoundedOnce<false>(sum[g], samples, n) ||
            AddChunkRoundedOnce<true>(sum[g], samples, n))
            return;
        VD s = sum[g];
        // After 511 samples of at least 0.5 the sum exceeds any sample.
        if (first - fresh[g] >= 511) {
#pragma GCC unroll 8
            for (int j = 0; j < n; ++j) s = AddRoundedTwice<true>(s, samples[j]);
        } else {
#pragma GCC unroll 8
            for (int j = 0; j < n; ++j) s = AddRoundedTwice<false>(s, samples[j]);
        }
        sum[g] = s;
    });
    for (int g = 0; g < count; ++g) windowsEnd(g, groups[g].rows, 0);

    // The sums of squares, each lane's windows in turn, with their means.
    VD mean[BatchGroups], squares[BatchGroups];
    int samples[BatchGroups], next[BatchGroups];  // next: the group row where windows change
    const auto nextChange = [&](int g, int b) {
        while (++b <= groups[g].rows && !(groups[g].endingLanes[b] | groups[g].startingLanes[b])) {
        }
        return b;
    };
    const auto windowsChange = [&](int g, int b) {
        const WindowGroup& group = groups[g];
        for (int k = 0; k < W; ++k) {
            if (group.endingLanes[b] & (1u << k)) {
                const int w = group.ending[b][k];
                stats.deviation[w] = WindowDeviation(squares[g][k], WindowSamples(w));
            }
            if (group.startingLanes[b] & (1u << k)) {
                squares[g][k] = 0.0;
                mean[g][k] = stats.mean[group.starting[b][k]];
            }
        }
    };
    for (int g = 0; g < count; ++g) {
        samples[g] = groups[g].rows * groups[g].width;
        squares[g] = mean[g] = Splat(0.0);
        windowsChange(g, 0);
        next[g] = nextChange(g, 0);
    }
    for (int i = 0;;) {
        int stop = -1;
        for (int g = 0; g < count; ++g)
            if (next[g] <= groups[g].rows) {
                const int at = next[g] * groups[g].width;
                stop = stop < 0 || at < stop ? at : stop;
            }
        if (stop < 0) break;
        for (; i < stop; ++i) {
#pragma GCC unroll 4
            for (int g = 0; g < BatchGroups; ++g) {
                if (g >= count || i >= samples[g]) continue;
                const VD v = buffer[g * SampleRoom + i];
                unsigned undecided;
                VD s = AddSquareVec(squares[g], v, mean[g], undecided);
                if (undecided != 0) [[unlikely]]
                    s = RedoSquares(s, undecided, squares[g], v, mean[g]);
                squares[g] = s;
            }
        }
        for (int g = 0; g < count; ++g)
            if (next[g] <= groups[g].rows && next[g] * groups[g].width == stop) {
                windowsChange(g, next[g]);
                next[g] = nextChange(g, next[g]);
            }
    }
}

// `samples`: WindowSampleBytes of room.
inline void WindowStatisticsVec(const double* WorkPlane, WindowStatistics& stats, VD* samples) {
    const WindowGroups& packed = PackedWindows;
    for (int first = 0; first < packed.count; first += BatchGroups)
        SumBatch(WorkPlane, packed.group + first,
                 packed.count - first < BatchGroups ? packed.count - first : BatchGroups, stats,
                 samples);
}

// The output terms along a row of the processed area, for the block's first 34 rows (`top`) and
// its last row (`bottom`). Each array starts on a cache line, as the planes' rows do, so that the
// output loop's loads of a vector of terms touch one line each.
inline constexpr int ProfileLength = (NormAreaWidth + W + 7) / 8 * 8;
struct alignas(64) TermProfile {
    double mu[ProfileLength], gain[ProfileLength], k1[ProfileLength], k2[ProfileLength],
        offset[ProfileLength];
};

inline void TermProfilesOfBand(const BlockGains& gains, int band, TermProfile& top,
                               TermProfile& bottom) {
    // A block's first 46 columns take corner A (C), its last one corner B (D). Each block fills
    // whole vectors from its first column on, one column past its end, which the next block
    // (or the spare room at the end) takes back.
    static_assert((NormBlockWidth + 1) % W == 0);
    for (int i = 0; i < NormBlocksX; ++i) {
        const int x0 = i * NormBlockWidth;
        for (int half = 0; half < 2; ++half) {
            TermProfile& p = half == 0 ? top : bottom;
            for (int a = 0; a < 2; ++a) {
                const int k = 2 * half + a;
                const double mu = gains.mu[band][i][k];
                const OutputTerms terms = TermsOf(mu, gains.gain[band][i][k]);
                if (a == 0) {
                    for (int x = x0; x < x0 + NormBlockWidth + 1; x += W) {
                        StoreD(p.mu + x, Splat(mu));
                        StoreD(p.gain + x, Splat(terms.gain));
                        StoreD(p.k1 + x, Splat(terms.k1));
                        StoreD(p.k2 + x, Splat(terms.k2));
                        StoreD(p.offset + x, Splat(terms.offset));
                    }
                } else {
                    const int x = x0 + NormBlockWidth - 1;
                    p.mu[x] = mu;
                    p.gain[x] = terms.gain;
                    p.k1[x] = terms.k1;
                    p.k2[x] = terms.k2;
                    p.offset[x] = terms.offset;
                }
            }
        }
    }
}

// Folds the magnitudes of v into `largest`, and clears `ordered` where one is NaN.
inline void FoldMagnitudes(VD v, VD& largest, VI& ordered) {
    const VD a = Abs(v);
    ordered &= a == a;
    largest = Max(largest, a);
}
// The same for one value, into lane 0.
inline void FoldMagnitude(double v, VD& largest, VI& ordered) {
    const double a = __builtin_fabs(v);
    if (a != a) ordered = SplatI(0);
    largest[0] = a > largest[0] ? a : largest[0];
}

// The vectors of a band where NormalizedVec left lanes undecided, each entry (row in the band
// x 512 + column) x 256 + those lanes. They are recorded without a branch and redone after the
// band: a branch on them in the output loop, mispredicted at nearly every undecided vector, cost
// more than the redo itself.
struct PendingOutputs {
    int count = 0;
    std::uint32_t entry[NormBlockHeight * (NormAreaWidth / W)];
};
static_assert(NormAreaWidth < 512 && W <= 8);

// One row of outputs, those of undecided lanes recorded in `pending` (as row dy of the band).
// With `fold`, the magnitudes of the decided ones go into `largest` and `ordered` (as
// FoldMagnitudes does) while they are still in registers; RedoOutputs folds the others.
template <bool fold>
inline void NormalizeRowVec(const double* work, const TermProfile& p, double* out, int dy,
                            PendingOutputs& pending, VD& largest, VI& ordered) {
    int x = 0, count = pending.count;
    for (; x + W <= NormAreaWidth; x += W) {
        const VD v = LoadD(work + x);
        Mask decided;
        const VD r = NormalizedVec(v, LoadD(p.gain + x), LoadD(p.k1 + x), LoadD(p.k2 + x),
                                   LoadD(p.offset + x), decided);
        StoreD(out + x, r);
        const unsigned undecided = LaneBits(decided) ^ AllLanes;
        pending.entry[count] = static_cast<std::uint32_t>((dy * 512 + x) * 256) | undecided;
        count += undecided != 0;
        if constexpr (fold) FoldMagnitudes(Blend(decided, r, Splat(0.0)), largest, ordered);
    }
    pending.count = count;
    for (; x < NormAreaWidth; ++x) {
        out[x] = NormalizedValue(work[x], p.mu[x], p.gain[x]);
        if constexpr (fold) FoldMagnitude(out[x], largest, ordered);
    }
}

// The lanes recorded in `pending` for band `band`, one at a time in extended precision.
template <bool fold>
[[gnu::noinline]] inline void RedoOutputs(const double* WorkPlane, int band, const TermProfile& top,
                                          const TermProfile& bottom, double* NormalizedPlane,
                                          PendingOutputs& pending, VD& largest, VI& ordered) {
    for (int i = 0; i < pending.count; ++i) {
        const std::uint32_t entry = pending.entry[i];
        const int dy = static_cast<int>(entry / (512 * 256)), x = (entry / 256) % 512;
        const TermProfile& p = dy == NormBlockHeight - 1 ? bottom : top;
        const std::size_t row = PixelIndex(0, band * NormBlockHeight + dy);
        for (unsigned lanes = entry % 256; lanes != 0; lanes &= lanes - 1) {
            const int at = x + __builtin_ctz(lanes);
            const double value = NormalizedValue(WorkPlane[row + at], p.mu[at], p.gain[at]);
            NormalizedPlane[row + at] = value;
            if constexpr (fold) FoldMagnitude(value, largest, ordered);
        }
    }
    pending.count = 0;
}

// The gains of every block corner, the first half of the normalization.
inline void GainsOfPlaneVec(const double* WorkPlane, double StdReference, double GainPeak,
                            BlockGains& gains, VD* samples) {
    WindowStatistics stats;
    WindowStatisticsVec(WorkPlane, stats, samples);
    gains = GainsOfBlocks(stats, StdReference, GainPeak);
}

// Every band of rows into the processed area of NormalizedPlane; with `fold`, the magnitudes of
// the outputs go into `largest` and `ordered`.
template <bool fold>
inline void NormalizeBandsVec(const double* WorkPlane, const BlockGains& gains,
                              double* NormalizedPlane, VD& largest, VI& ordered) {
    TermProfile top, bottom;
    PendingOutputs pending;
    for (int band = 0; band < NormBlocksY; ++band) {
        TermProfilesOfBand(gains, band, top, bottom);
        for (int dy = 0; dy < NormBlockHeight; ++dy) {
            const std::size_t row = PixelIndex(0, band * NormBlockHeight + dy);
            NormalizeRowVec<fold>(WorkPlane + row, dy == NormBlockHeight - 1 ? bottom : top,
                                  NormalizedPlane + row, dy, pending, largest, ordered);
        }
        RedoOutputs<fold>(WorkPlane, band, top, bottom, NormalizedPlane, pending, largest, ordered);
    }
}

// The second half into the processed area of NormalizedPlane. `largest`, when not null, gets the
// largest magnitude there (NaN when it holds a NaN), which the edge map needs; the rest of the
// plane is 0.0, which does not change it.
inline void NormalizeWithGainsVec(const double* WorkPlane, const BlockGains& gains,
                                  double* NormalizedPlane, double* largest) {
    VD magnitude = Splat(0.0);
    VI ordered = SplatI(-1);
    if (!largest) {
        NormalizeBandsVec<false>(WorkPlane, gains, NormalizedPlane, magnitude, ordered);
        return;
    }
    NormalizeBandsVec<true>(WorkPlane, gains, NormalizedPlane, magnitude, ordered);
    double result = 0.0;
    for (int k = 0; k < W; ++k) result = magnitude[k] > result ? magnitude[k] : result;
    *largest = AllSet(ordered) ? result : __builtin_nan("");
}

// False, having written nothing, when the plane lies outside the luminance range; `inRange`
// says that the caller knows it inside.
inline bool NormalizeContrastVec(const double* WorkPlane, double StdReference, double GainPeak,
                                 double* NormalizedPlane, bool inRange, double* largest,
                                 VD* samples) {
    if (!inRange && !InLuminanceRange(WorkPlane)) return false;
    BlockGains gains;
    GainsOfPlaneVec(WorkPlane, StdReference, GainPeak, gains, samples);
    NormalizeWithGainsVec(WorkPlane, gains, NormalizedPlane, largest);
    return true;
}

}  // namespace plate::fast::PLATE_SIMD_NAMESPACE
