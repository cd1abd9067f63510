// Fitting pictures to the frame: exact weights, identity at frame size, box averages when
// shrinking, interpolation when enlarging, and the way back from frame to picture pixels.
#include "picture/frame_scaler.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "cli/localize/plane_views.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using testing::NoiseImage;
using testing::SolidImage;

TEST(FrameScaler, EveryFramePixelsWeightsAddUpToOne) {
    for (int n : {1, 2, 7, 191, 287, 288, 289, 383, 384, 385, 577, 1000, 4000})
        for (int m : {288, 384}) {
            const picture::AxisPlan plan = picture::PlanAxis(n, m);
            ASSERT_EQ(plan.taps.size(), std::size_t(m));
            for (int d = 0; d < m; ++d) {
                std::uint64_t total = 0;
                for (const picture::AxisTap& tap : plan.taps[std::size_t(d)]) {
                    ASSERT_GE(tap.source, 0);
                    ASSERT_LT(tap.source, n);
                    total += tap.weight;
                }
                ASSERT_EQ(total, plan.denominator) << n << " -> " << m << " at " << d;
            }
        }
}

TEST(FrameScaler, ShrinkingWeighsSourcePixelsByTheirCoveredArea) {
    // 5 pixels onto 2: frame pixel 0 covers source [0, 2.5), pixel 1 covers [2.5, 5).
    const picture::AxisPlan plan = picture::PlanAxis(5, 2);
    EXPECT_EQ(plan.denominator, 5u);
    const std::vector<std::pair<int, unsigned>> first = {{0, 2}, {1, 2}, {2, 1}};
    const std::vector<std::pair<int, unsigned>> second = {{2, 1}, {3, 2}, {4, 2}};
    for (int d = 0; d < 2; ++d) {
        std::vector<std::pair<int, unsigned>> taps;
        for (const picture::AxisTap& tap : plan.taps[std::size_t(d)])
            taps.emplace_back(tap.source, tap.weight);
        EXPECT_EQ(taps, d == 0 ? first : second);
    }
}

TEST(FrameScaler, ReducedDecodingsWeighEachDecodedPixelByTheFilePixelsItStands) {
    // Against a count over the file's own pixels: file pixel p belongs to decoded pixel p / r and
    // covers [p m, (p + 1) m) in units of 1/m file pixel.
    for (int n : {1536, 1601, 2050, 3203, 6149})
        for (int r : {2, 4, 8})
            for (int m : {288, 384}) {
                if ((n + r - 1) / r <= m) continue;  // only ever used for shrinking
                const picture::AxisPlan plan = picture::PlanAxis(n, m, r);
                ASSERT_EQ(plan.denominator, std::uint64_t(n));
                for (int d = 0; d < m; ++d) {
                    std::map<int, std::uint64_t> expected;
                    for (std::int64_t p = std::int64_t(d) * n / m;
                         p < n && p * m < std::int64_t(d + 1) * n; ++p) {
                        const std::int64_t overlap =
                            std::min<std::int64_t>((p + 1) * m, (d + 1) * std::int64_t(n)) -
                            std::max<std::int64_t>(p * m, d * std::int64_t(n));
                        if (overlap > 0) expected[int(p / r)] += std::uint64_t(overlap);
                    }
                    std::map<int, std::uint64_t> taps;
                    for (const picture::AxisTap& tap : plan.taps[std::size_t(d)])
                        if (tap.weight) taps[tap.source] += tap.weight;
                    ASSERT_EQ(taps, expected) << n << " / " << r << " -> " << m << " at " << d;
                }
            }
}

TEST(FrameScaler, FrameSizedPictureIsUsedPixelForPixel) {
    const picture::RgbImage image = NoiseImage(384, 288, 11);
    const ColorFrame frame = picture::ScaleToFrame(image);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 384; ++x)
            ASSERT_EQ(frame[PixelIndex(x, y)], FrameColor(image, x, y)) << x << "," << y;
}

TEST(FrameScaler, HalvingAveragesTwoByTwoBlocksRoundingHalvesUp) {
    const picture::RgbImage image = NoiseImage(768, 576, 12);
    const ColorFrame frame = picture::ScaleToFrame(image);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 384; ++x)
            for (int c = 0; c < 3; ++c) {
                const int sum = image.at(2 * x, 2 * y)[c] + image.at(2 * x + 1, 2 * y)[c] +
                                image.at(2 * x, 2 * y + 1)[c] + image.at(2 * x + 1, 2 * y + 1)[c];
                const unsigned expected = unsigned(sum + 2) / 4;
                ASSERT_EQ((frame[PixelIndex(x, y)] >> (8 * c)) & 0xFF, expected)
                    << x << "," << y << " channel " << c;
            }
}

TEST(FrameScaler, EnlargingInterpolatesBetweenPixelCentres) {
    // 192 columns onto 384: frame pixel d samples source position (2d + 1) / 4 - 1/2, so the
    // weights alternate 3/4 : 1/4 and 1/4 : 3/4; the first pixel holds at the edge.
    picture::RgbImage image(192, 288);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 192; ++x) image.at(x, y)[0] = std::uint8_t(x);  // a ramp in red
    const ColorFrame frame = picture::ScaleToFrame(image);
    struct Case {
        int x;
        unsigned red;
    };
    // d = 1: 3/4 * 0 + 1/4 * 1 = 0.25 -> 0; d = 2: 1/4 * 0 + 3/4 * 1 = 0.75 -> 1;
    // d = 3: 3/4 * 1 + 1/4 * 2 = 1.25 -> 1; d = 5: 2.25 -> 2; d = 6: 2.75 -> 3;
    // d = 383 holds at the last source pixel.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 2}, {6, 3}, {382, 191}, {383, 191}};
    for (const Case& c : cases) EXPECT_EQ(RedOf(frame[PixelIndex(c.x, 100)]), c.red) << c.x;
    // Rows are used as they are (288 onto 288): every row equals row 0.
    for (int y = 1; y < 288; ++y) ASSERT_EQ(frame[PixelIndex(77, y)], frame[PixelIndex(77, 0)]);
}

TEST(FrameScaler, HalfwayValuesRoundUp) {
    // Two source columns 0 and 1 averaged into one frame column: 0.5 rounds to 1.
    picture::RgbImage image(768, 288);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 768; x += 2) image.at(x + 1, y)[1] = 1;
    EXPECT_EQ(GreenOf(picture::ScaleToFrame(image)[PixelIndex(10, 10)]), 1u);
}

// The frame straight from the rule: every frame pixel the sum over its row and column taps of
// the two weights times the sample, rounded once (v / d to the nearest, halves upwards), in
// plain 64-bit integers. The scaler's own order of summing, its 32-bit partial sums and its
// rounding without a division must give exactly this.
ColorFrame ByTheRule(const picture::RgbImage& image) {
    const picture::AxisPlan columns = picture::PlanAxis(image.width, FrameWidth);
    const picture::AxisPlan rows = picture::PlanAxis(image.height, FrameHeight);
    const std::uint64_t d = columns.denominator * rows.denominator;
    ColorFrame frame(PlaneSize);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            std::uint64_t sums[3] = {0, 0, 0};
            for (const picture::AxisTap& row : rows.taps[std::size_t(y)])
                for (const picture::AxisTap& column : columns.taps[std::size_t(x)])
                    for (int c = 0; c < 3; ++c)
                        sums[c] += std::uint64_t(row.weight) * column.weight *
                                   image.at(column.source, row.source)[c];
            unsigned channel[3];
            for (int c = 0; c < 3; ++c) channel[c] = unsigned((2 * sums[c] + d) / (2 * d));
            frame[PixelIndex(x, y)] = MakeColor(channel[0], channel[1], channel[2]);
        }
    return frame;
}

TEST(FrameScaler, EqualsTheRuleAtEverySize) {
    struct Size {
        int width, height;
    };
    // Shrinking, enlarging, both at once, the frame size, odd sizes, one pixel, a long thin
    // picture (the largest denominators), and pictures of only dark or only bright samples.
    const Size sizes[] = {{1000, 750}, {2048, 1536}, {200, 150}, {384, 288},
                          {385, 287},  {1, 1},       {7, 1000},  {1001, 13},
                          {653, 224},  {65535, 3},   {3, 20000}, {777, 577}};
    for (std::uint32_t seed = 0; seed < std::size(sizes); ++seed) {
        const Size s = sizes[seed];
        const picture::RgbImage image = NoiseImage(s.width, s.height, seed + 11);
        ASSERT_EQ(picture::ScaleToFrame(image), ByTheRule(image)) << s.width << "x" << s.height;
    }
    // Every sample 255: the largest sums; a checkerboard of 0 and 1: halves everywhere.
    picture::RgbImage bright = SolidImage(4097, 3001, 255, 255, 255), halves(768, 576);
    for (int y = 0; y < 576; ++y)
        for (int x = 0; x < 768; ++x) halves.at(x, y)[0] = std::uint8_t((x + y) % 2);
    EXPECT_EQ(picture::ScaleToFrame(bright), ByTheRule(bright));
    EXPECT_EQ(picture::ScaleToFrame(halves), ByTheRule(halves));
    // Columns of 0 and 1, 256 wide: frame column 1 lies exactly midway between source columns 0
    // and 1, so it is 1/2 exactly, which rounds up to 1. With 309 rows the denominator is
    // 768 x 309, whose reciprocal in a double times the quotient's numerator comes out just
    // below 1: the case the rounding must not get wrong.
    picture::RgbImage columns(256, 309);
    for (int y = 0; y < 309; ++y)
        for (int x = 1; x < 256; x += 2) columns.at(x, y)[1] = 1;
    const ColorFrame frame = picture::ScaleToFrame(columns);
    EXPECT_EQ(GreenOf(frame[PixelIndex(1, 100)]), 1u);
    EXPECT_EQ(frame, ByTheRule(columns));
}

TEST(FrameScaler, AnyPlainColourStaysThatColour) {
    struct Size {
        int width, height;
    };
    for (const Size s : {Size{1, 1}, Size{7, 5}, Size{383, 289}, Size{1000, 750}, Size{653, 224}}) {
        const ColorFrame frame = picture::ScaleToFrame(SolidImage(s.width, s.height, 18, 52, 86));
        for (ColorValue c : frame)
            ASSERT_EQ(c, MakeColor(18, 52, 86)) << s.width << "x" << s.height;
    }
}

TEST(FrameScaler, WindowsMapToThePicturePixelsTheyCover) {
    struct Case {
        PixelWindow frame;
        int width, height;
        PixelWindow image;
    };
    const Case cases[] = {
        {{10, 20, 90, 40}, 384, 288, {10, 20, 90, 40}},   // frame size: unchanged
        {{10, 20, 90, 40}, 768, 576, {20, 40, 181, 81}},  // twice: both pixels of each
        {{0, 0, 383, 287}, 1000, 750, {0, 0, 999, 749}},  // the whole frame, the whole picture
        {{1, 1, 1, 1}, 1000, 750, {2, 2, 5, 5}},          // [2.6, 5.2) x [2.6, 5.2)
        {{10, 20, 90, 40}, 192, 144, {5, 10, 45, 20}},    // half: shared source pixels
        {{383, 287, 383, 287}, 653, 224, {651, 223, 652, 223}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture::FootprintInImage(c.frame, c.width, c.height), c.image)
            << c.frame.x0 << "," << c.frame.y0 << " in " << c.width << "x" << c.height;
}

}  // namespace
}  // namespace plate::cli
