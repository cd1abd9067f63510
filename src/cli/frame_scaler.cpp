/*
 * Resamples a picture of any size to the fixed frame and maps frame windows back to picture
 * pixels. PlanAxis works out, for one axis, which source pixels feed each frame pixel and with
 * what integer weight. ScaleToFrame applies the column plan and then the row plan, and divides
 * only once at the end, so that no rounding error builds up between the two passes.
 */
#include "cli/frame_scaler.h"

#include <algorithm>

namespace plate::cli {

namespace {

// C++ division truncates toward zero; this rounds down for a positive b: -7 / 2 gives -4, not -3.
// CeilDiv relies on it by negating twice.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && (a < 0)); }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

// The weights of each frame pixel's taps add up to the plan's denominator, so an evenly coloured
// picture keeps its colour. Each axis is planned on its own: one may shrink while the other grows.
AxisPlan PlanAxis(int sourceLength, int frameLength) {
    const std::int64_t n = sourceLength;
    const std::int64_t m = frameLength;
    AxisPlan plan;
    plan.taps.resize(std::size_t(frameLength));
    if (n == m) {
        for (int d = 0; d < frameLength; ++d) plan.taps[std::size_t(d)] = {{d, 1}};
    } else if (n > m) {
        // In units of 1/m source pixel: frame pixel d covers [d n, (d + 1) n), source pixel s
        // covers [s m, (s + 1) m).
        plan.denominator = std::uint64_t(n);
        // Area average. With n = 3 and m = 2, frame pixel 0 covers [0, 3): source pixel 0 overlaps
        // it by 2 and source pixel 1 by 1, together n.
        for (std::int64_t d = 0; d < m; ++d) {
            const std::int64_t begin = d * n, end = (d + 1) * n;
            for (std::int64_t s = begin / m; s * m < end; ++s) {
                const std::int64_t overlap = std::min(end, (s + 1) * m) - std::max(begin, s * m);
                plan.taps[std::size_t(d)].push_back({int(s), std::uint32_t(overlap)});
            }
        }
    } else {
        // In units of 1/(2m) source pixel the centre of frame pixel d lies at (2d + 1) n - m from
        // the centre of source pixel 0.
        plan.denominator = std::uint64_t(2 * m);
        // Linear interpolation between the two nearest centres. With n = 2 and m = 4 the
        // denominator is 8: d = 1 gives q = 2, so weights 6 and 2 on pixels 0 and 1. The clamp
        // repeats the edge pixels: d = 0 gives -2, raised to 0, and d = 3 gives 10, lowered to 8.
        for (std::int64_t d = 0; d < m; ++d) {
            const std::int64_t q =
                std::clamp<std::int64_t>((2 * d + 1) * n - m, 0, 2 * m * (n - 1));
            const std::int64_t s = q / (2 * m), f = q % (2 * m);
            auto& taps = plan.taps[std::size_t(d)];
            taps.push_back({int(s), std::uint32_t(2 * m - f)});
            // At the upper clamp f is 0, so this test also keeps s + 1 from passing the last
            // source pixel.
            if (f != 0) taps.push_back({int(s + 1), std::uint32_t(f)});
        }
    }
    return plan;
}

ColorFrame ScaleToFrame(const RgbImage& image) {
    const AxisPlan columns = PlanAxis(image.width, FrameWidth);
    const AxisPlan rows = PlanAxis(image.height, FrameHeight);
    const std::uint64_t denominator = columns.denominator * rows.denominator;
    constexpr std::size_t RowSamples = std::size_t{FrameWidth} * 3;

    ColorFrame frame(PlaneSize);
    std::vector<std::uint64_t> across(RowSamples), sums(RowSamples);
    for (int y = 0; y < FrameHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (const AxisTap& rowTap : rows.taps[std::size_t(y)]) {
            const std::uint8_t* source = image.row(rowTap.source);
            for (int x = 0; x < FrameWidth; ++x) {
                std::uint64_t r = 0, g = 0, b = 0;
                for (const AxisTap& tap : columns.taps[std::size_t(x)]) {
                    const std::uint8_t* p = source + std::size_t(tap.source) * 3;
                    r += std::uint64_t{tap.weight} * p[0];
                    g += std::uint64_t{tap.weight} * p[1];
                    b += std::uint64_t{tap.weight} * p[2];
                }
                across[3 * std::size_t(x)] = r;
                across[3 * std::size_t(x) + 1] = g;
                across[3 * std::size_t(x) + 2] = b;
            }
            for (std::size_t i = 0; i < RowSamples; ++i) sums[i] += rowTap.weight * across[i];
        }
        for (int x = 0; x < FrameWidth; ++x) {
            const std::uint64_t* s = &sums[3 * std::size_t(x)];
            // Rounds half up in integers: v = 5 over 2 becomes 12 / 4 = 3. Full white is 255 times
            // the denominator and comes back as exactly 255.
            const auto round = [denominator](std::uint64_t v) {
                return unsigned((2 * v + denominator) / (2 * denominator));
            };
            frame[PixelIndex(x, y)] = MakeColor(round(s[0]), round(s[1]), round(s[2]));
        }
    }
    return frame;
}

// Windows are inclusive, so the end is computed from x1 + 1 and stepped back. Rounding outward
// takes in partly covered pixels: on a 384-wide frame and a picture 1000 wide, columns 38 to 76
// become 98 to 200.
PixelWindow FootprintInImage(const PixelWindow& frameWindow, int width, int height) {
    return {FloorDiv(frameWindow.x0 * width, FrameWidth),
            FloorDiv(frameWindow.y0 * height, FrameHeight),
            CeilDiv((frameWindow.x1 + 1) * width, FrameWidth) - 1,
            CeilDiv((frameWindow.y1 + 1) * height, FrameHeight) - 1};
}

}  // namespace plate::cli
