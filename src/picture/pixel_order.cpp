/*
 * Converts a row's leading pixels with AVX2 where supported, then the remaining ones singly.
 */
#include "picture/pixel_order.h"

#include "plate/fast/simd_level.h"

namespace plate::picture {

namespace {

bool HasShuffles() {
    static const bool has = fast::SimdLevelSupported(fast::SimdLevel::Avx2);
    return has;
}

}  // namespace

void BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, int pixels) {
    const int done = HasShuffles() ? avx2::BgrToRgb(bgr, rgb, pixels) : 0;
    // Of 6 pixels, the vectors turn 5; this loop rewrites the sixth, whose first byte their last
    // store left unturned.
    for (int x = done; x < pixels; ++x) {
        rgb[3 * x] = bgr[3 * x + 2];
        rgb[3 * x + 1] = bgr[3 * x + 1];
        rgb[3 * x + 2] = bgr[3 * x];
    }
}

void PackRgb(const std::uint8_t* rgb, ColorValue* colors, int pixels) {
    const int done = HasShuffles() ? avx2::PackRgb(rgb, colors, pixels) : 0;
    // Rows of up to 5 pixels, under 16 bytes, are packed entirely here.
    for (int x = done; x < pixels; ++x)
        colors[x] = MakeColor(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
}

}  // namespace plate::picture
