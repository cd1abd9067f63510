#include "picture/row_kernels.h"

#include "plate/fast/simd_level.h"

namespace plate::picture {

namespace {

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
    for (int i = 0; i < count; ++i) sums[i] += weight * samples[i];
}

void ScaleAcross(const std::uint32_t* sums, const FlatPlan& columns, const FrameRounding& round,
                 ColorValue* frameRow) {
    // Weighted once more, the sums need 64 bits.
    const AxisTap* taps = columns.taps.data();
    for (int x = 0; x < FrameWidth; ++x) {
        std::uint64_t r = 0, g = 0, b = 0;
        for (std::uint32_t t = columns.first[std::size_t(x)]; t < columns.first[std::size_t(x) + 1];
             ++t) {
            const std::uint32_t* s = sums + std::size_t(taps[t].source) * 3;
            const std::uint64_t w = taps[t].weight;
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
    const int done = HasAvx2() ? avx2::BgrToRgb(bgr, rgb, pixels) : 0;
    scalar::BgrToRgb(bgr + 3 * done, rgb + 3 * done, pixels - done);
}

void PackRgb(const std::uint8_t* rgb, ColorValue* colors, int pixels) {
    const int done = HasAvx2() ? avx2::PackRgb(rgb, colors, pixels) : 0;
    scalar::PackRgb(rgb + 3 * done, colors + done, pixels - done);
}

void SetWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                    int count) {
    const int done = HasAvx2() ? avx2::SetWeightedRow(samples, weight, sums, count) : 0;
    scalar::SetWeightedRow(samples + done, weight, sums + done, count - done);
}

void AddWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                    int count) {
    const int done = HasAvx2() ? avx2::AddWeightedRow(samples, weight, sums, count) : 0;
    scalar::AddWeightedRow(samples + done, weight, sums + done, count - done);
}

void ScaleAcross(const std::uint32_t* sums, const FlatPlan& columns, const FrameRounding& round,
                 ColorValue* frameRow) {
    if (HasAvx2())
        avx2::ScaleAcross(sums, columns, round, frameRow);
    else
        scalar::ScaleAcross(sums, columns, round, frameRow);
}

bool VectorRowKernels() { return HasAvx2(); }

}  // namespace plate::picture
