/*
 * Prepares the model's input: one function chooses the rectangle to cut out, the other spreads
 * gray values over 0 to 1 by means of a histogram. Neither keeps state between calls.
 */
#include "reader/preprocessing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plate::reader {

Box ReadingCrop(int width, int height, const Box& box, bool widen) {
    if (box.empty()) return {};
    const double marginX = widen ? 0.1 * box.width() : 0, marginY = widen ? 0.1 * box.height() : 0;
    // Rounded as the training program rounds (Python's round: to nearest, halves to even), so that
    // the crops it evaluates on are these.
    Box crop;
    // A box 100 wide that starts at x = 5 gets a margin of 10 and would start at -5, so it is
    // clipped to 0.
    crop.x0 = std::max(0, int(std::nearbyint(box.x0 - marginX)));
    crop.y0 = std::max(0, int(std::nearbyint(box.y0 - marginY)));
    crop.x1 = std::min(width, int(std::nearbyint(box.x1 + marginX)));
    crop.y1 = std::min(height, int(std::nearbyint(box.y1 + marginY)));
    crop.score = box.score;
    // Tested after clipping, so a box outside the picture ends here too.
    if (crop.width() < SmallestCropSide || crop.height() < SmallestCropSide) return {};
    return crop;
}

void StretchPercentiles(const std::uint8_t* values, std::size_t n, float* out) {
    std::array<std::size_t, 256> counts{};
    for (std::size_t i = 0; i < n; ++i) ++counts[values[i]];
    // Ranks at 2 and 98 percent, rounded up: 4096 values give 82 and 4015.
    const std::size_t lowCount = std::max<std::size_t>(1, (2 * n + 99) / 100);
    const std::size_t highCount = std::max<std::size_t>(1, (98 * n + 99) / 100);
    int lo = -1, hi = -1;
    std::size_t atOrBelow = 0;
    for (int v = 0; v < 256 && hi < 0; ++v) {
        atOrBelow += counts[v];
        if (lo < 0 && atOrBelow >= lowCount) lo = v;
        if (atOrBelow >= highCount) hi = v;
    }
    // At least 1, so a picture of one gray value becomes all 0 and nothing is divided by zero.
    // With lo 50 and hi 150, 100 maps to 0.5 and 200 is clamped to 1.
    const float range = float(std::max(hi - lo, 1));
    std::array<float, 256> stretched;
    for (int v = 0; v < 256; ++v) stretched[v] = std::clamp(float(v - lo) / range, 0.0f, 1.0f);
    for (std::size_t i = 0; i < n; ++i) out[i] = stretched[values[i]];
}

}  // namespace plate::reader
