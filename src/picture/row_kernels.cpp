/*
 * Does the per-row arithmetic that turns decoded samples into frame colours. The reordering and
 * row-weighting kernels let the AVX2 code do as many leading elements as it can and hand the
 * remainder to the scalar loops, which do the whole row on other processors. For scaling,
 * SetWeightedRow starts a row of 32-bit sums, AddWeightedRow adds further rows to it, and
 * ScaleAcross weights the sums across the columns and rounds them. SumAcross weights across a row
 * of raw samples instead, leaving unrounded sums. Both across steps walk the evenly padded taps
 * that MakeEvenTaps builds from a plan.
 */
#include "picture/row_kernels.h"

#include <algorithm>

#include "plate/fast/simd_level.h"

namespace plate::picture {

namespace {

// The processor is asked once, on the first call; later calls only read the stored answer.
bool HasAvx2() {
    static const bool has = fast::SimdLevelSupported(fast::SimdLevel::Avx2);
    return has;
}

}  // namespace

namespace scalar {

void BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, int pixels) {
    for (int x = 0; x < pixels; ++x) {
        rgb[3 * x] = bgr[3 * x + 2];
        rgb[3 * x + 1] = bgr[3 * x + 1];
        rgb[3 * x + 2] = bgr[3 * x];
    }
}

void PackRgb(const std::uint8_t* rgb, ColorValue* colors, int pixels) {
    for (int x = 0; x < pixels; ++x)
        colors[x] = MakeColor(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
}

void SetWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                    int count) {
    for (int i = 0; i < count; ++i) sums[i] = weight * samples[i];
}

void AddWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                    int count) {
    // The sums wrap at 32 bits: with samples up to 255, the weights added into one row may total
    // at most 16,843,009.
    for (int i = 0; i < count; ++i) sums[i] += weight * samples[i];
}

void ScaleAcross(const std::uint32_t* sums, const EvenTaps& columns, const FrameRounding& round,
                 ColorValue* frameRow) {
    // Weighted once more, the sums need 64 bits.
    const std::uint32_t* offsets = columns.sampleOffsets.data();
    const double* weights = columns.weights.data();
    // The two pointers are never reset between pixels, so pixel x uses entries x * perPixel
    // onwards and both arrays need FrameWidth * perPixel entries.
    for (int x = 0; x < FrameWidth; ++x) {
        std::uint64_t r = 0, g = 0, b = 0;
        for (int t = 0; t < columns.perPixel; ++t, ++offsets, ++weights) {
            const std::uint32_t* s = sums + *offsets;
            const auto w = std::uint64_t(*weights);
            r += w * s[0];
            g += w * s[1];
            b += w * s[2];
        }
        frameRow[x] = MakeColor(round(r), round(g), round(b));
    }
}

}  // namespace scalar

// The vector steps first, as far as they go, the scalar loop for the rest.

void BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, int pixels) {
    // For 10 pixels the vector code does 5, as a second step would need byte 31 of 30; the scalar
    // loop resumes at byte 15, overwriting the unturned byte left there.
    const int done = HasAvx2() ? avx2::BgrToRgb(bgr, rgb, pixels) : 0;
    scalar::BgrToRgb(bgr + 3 * done, rgb + 3 * done, pixels - done);
}

void PackRgb(const std::uint8_t* rgb, ColorValue* colors, int pixels) {
    const int done = HasAvx2() ? avx2::PackRgb(rgb, colors, pixels) : 0;
    // Samples advance by three per finished pixel, colours by one.
    scalar::PackRgb(rgb + 3 * done, colors + done, pixels - done);
}

void SetWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                    int count) {
    // Here `count` and `done` are single samples, not pixels, so both pointers move by the same
    // amount.
    const int done = HasAvx2() ? avx2::SetWeightedRow(samples, weight, sums, count) : 0;
    scalar::SetWeightedRow(samples + done, weight, sums + done, count - done);
}

void AddWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                    int count) {
    const int done = HasAvx2() ? avx2::AddWeightedRow(samples, weight, sums, count) : 0;
    scalar::AddWeightedRow(samples + done, weight, sums + done, count - done);
}

// Pixel d owns taps first[d] up to first[d + 1], so `first` has one entry more than there are
// pixels, and each pixel needs at least one tap of its own for the padding. With first = {0, 2,
// 5}, the first pixel's two taps are padded to three.
EvenTaps MakeEvenTaps(const FlatPlan& plan) {
    EvenTaps even;
    const std::size_t pixels = plan.first.size() - 1;
    for (std::size_t d = 0; d < pixels; ++d)
        even.perPixel = std::max(even.perPixel, int(plan.first[d + 1] - plan.first[d]));
    even.sampleOffsets.reserve(pixels * std::size_t(even.perPixel));
    even.weights.reserve(pixels * std::size_t(even.perPixel));
    for (std::size_t d = 0; d < pixels; ++d) {
        const std::uint32_t begin = plan.first[d], end = plan.first[d + 1];
        for (std::uint32_t t = begin; t < begin + std::uint32_t(even.perPixel); ++t) {
            // The padding repeats the pixel's first tap with no weight: a sample that exists.
            even.sampleOffsets.push_back(3 * std::uint32_t(plan.taps[t < end ? t : begin].source));
            even.weights.push_back(t < end ? double(plan.taps[t].weight) : 0.0);
        }
    }
    return even;
}

void ScaleAcross(const std::uint32_t* sums, const EvenTaps& columns, const FrameRounding& round,
                 ColorValue* frameRow) {
    // Unlike the kernels above, the vector version takes the whole row, with no scalar remainder.
    if (HasAvx2())
        avx2::ScaleAcross(sums, columns, round, frameRow);
    else
        scalar::ScaleAcross(sums, columns, round, frameRow);
}

void SumAcross(const std::uint8_t* samples, const EvenTaps& columns, std::uint32_t* sums) {
    const std::uint32_t* offsets = columns.sampleOffsets.data();
    const double* weights = columns.weights.data();
    for (int x = 0; x < FrameWidth; ++x, sums += 3) {
        std::uint32_t r = 0, g = 0, b = 0;
        for (int t = 0; t < columns.perPixel; ++t, ++offsets, ++weights) {
            const std::uint8_t* s = samples + *offsets;
            const auto w = std::uint32_t(*weights);
            r += w * s[0];
            g += w * s[1];
            b += w * s[2];
        }
        sums[0] = r;
        sums[1] = g;
        sums[2] = b;
    }
}

bool VectorRowKernels() { return HasAvx2(); }

void avx2::ScaleAcross(const std::uint32_t* sums, const EvenTaps& columns,
                       const FrameRounding& round, ColorValue* frameRow) {
    ScaleAcrossTaps(sums, columns.sampleOffsets.data(), columns.weights.data(), columns.perPixel,
                    round.denominator(), round.reciprocal(), frameRow);
}

}  // namespace plate::picture
