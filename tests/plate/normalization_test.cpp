/*
 * Checks contrast normalization from the inside out: the gain for a deviation, the statistics
 * around a block's four corners, then the pass over a plane. PlaneOf builds an input from a
 * formula, and Normalize runs the pass into a zero-filled output, so an untouched element reads as
 * 0.0. Expected pixels combine the parts as mean + gain x (value - mean), with mean and gain taken
 * from one corner of the pixel's block.
 */
#include "plate/normalization.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>

#include "plate/errors.h"

namespace plate {
namespace {

DoublePlane PlaneOf(const std::function<double(int x, int y)>& value) {
    DoublePlane plane(PlaneSize);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) plane[PixelIndex(x, y)] = value(x, y);
    return plane;
}

DoublePlane Normalize(const DoublePlane& work, double r = 20, double g = 3) {
    DoublePlane out(PlaneSize, 0.0);
    NormalizeContrast(work.data(), r, g, out.data());
    return out;
}

constexpr double SevenDecimals = 5e-8;

TEST(GainFor, WorkedGainsForTheDefaults) {
    // With r = 20 and g = 3 the table follows 3 / (1 + 2 x d^2) up to r + 40, where d is the
    // distance from r divided by 20 below r and by 40 above it. For sigma 10, d = 0.5 and the gain
    // is 3 / 1.5 = 2; for sigma 30, d = 0.25 and it is 3 / 1.125 = 2.6666667.
    const struct {
        double sigma, gain;
    } cases[] = {{0, 1.0},  {5, 1.4117647},  {10, 2.0},         {20, 3.0}, {30, 2.6666667},
                 {40, 2.0}, {50, 1.4117647}, {59.9, 1.0033403}, {60, 1.0}, {100, 1.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(GainFor(c.sigma, 20, 3), c.gain, SevenDecimals) << c.sigma;
    EXPECT_EQ(GainFor(20, 20, 3), 3.0);
    EXPECT_EQ(GainFor(60, 20, 3), 1.0);  // r + 40 belongs to the third range
    EXPECT_EQ(GainFor(0, 0, 3), 3.0);    // r = 0: sigma = 0 is in the second range
    EXPECT_EQ(GainFor(0, -40, 3), 1.0);  // r <= -40: gain 1 everywhere
    EXPECT_EQ(GainFor(5, -40, 3), 1.0);
    EXPECT_NEAR(GainFor(59.999999, 20, 1), 1.0 / 3, 1e-6);  // g = 1: about 1/3 below r + 40
}

TEST(BlockCornerStatistics, SampleCountsFollowTheFrameCut) {
    const DoublePlane flat(PlaneSize, 7.0);
    // A full window is 47 x 35 = 1645 samples centred on the corner. At column 0 the frame leaves
    // 24 columns and at row 0 it leaves 18 rows, so (0, 0) gets 24 x 18 = 432 and (47, 0) gets 47
    // x 18 = 846.
    const struct {
        int x0, y0, n;
    } cases[] = {{0, 0, 432},   {47, 0, 846},   {282, 0, 846},   {0, 35, 840},
                 {0, 210, 840}, {47, 35, 1645}, {282, 210, 1645}};
    for (const auto& c : cases) {
        const CornerStatistics s = BlockCornerStatistics(flat.data(), c.x0, c.y0);
        EXPECT_EQ(s.n, c.n) << c.x0 << ',' << c.y0;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(s.mean[k], 7.0);
            EXPECT_EQ(s.deviation[k], 0.0);
        }
    }
}

TEST(NormalizeContrast, FlatPlaneIsUnchangedAndOnlyTheProcessedAreaIsWritten) {
    const DoublePlane out = Normalize(DoublePlane(PlaneSize, 128.5));
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const bool processed = x < NormAreaWidth && y < NormAreaHeight;
            ASSERT_EQ(out[PixelIndex(x, y)], processed ? 128.5 : 0.0) << x << ',' << y;
        }
}

TEST(NormalizeContrast, DeviationEqualToTheReferenceGetsTheFullGain) {
    const DoublePlane work = PlaneOf([](int x, int) { return x % 2 == 0 ? 100.0 : 140.0; });
    const CornerStatistics s = BlockCornerStatistics(work.data(), 0, 0);
    EXPECT_EQ(s.n, 432);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.mean[k], 120.0);
        EXPECT_EQ(s.deviation[k], 20.0);
    }
    // Sigma equals r, so the gain is 3 and 100 becomes 120 + 3 x (100 - 120) = 60.
    const DoublePlane out = Normalize(work);
    EXPECT_EQ(out[PixelIndex(0, 0)], 60.0);
    EXPECT_EQ(out[PixelIndex(1, 0)], 180.0);
}

TEST(NormalizeContrast, ColumnRampPicksOneCornerPerPixelAndIsNotClamped) {
    const DoublePlane work = PlaneOf([](int x, int) { return double(x); });
    const CornerStatistics s = BlockCornerStatistics(work.data(), 0, 0);
    EXPECT_EQ(s.n, 432);
    EXPECT_EQ(s.mean[0], 11.5);
    EXPECT_EQ(s.mean[2], 11.5);
    // Corner 1 lies at x = 47 but shares the cut of corner 0: it averages columns 47 to 70, giving
    // 58.5, where a full window would give 47.
    EXPECT_EQ(s.mean[1], 58.5);
    EXPECT_EQ(s.mean[3], 58.5);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.deviation[k], 6.9221866, SevenDecimals);
    EXPECT_NEAR(GainFor(s.deviation[0], 20, 3), 1.6171234, SevenDecimals);
    const CornerStatistics right = BlockCornerStatistics(work.data(), 47, 0);
    EXPECT_EQ(right.n, 846);
    EXPECT_EQ(right.mean[0], 47.0);
    EXPECT_NEAR(right.deviation[0], 13.5646600, SevenDecimals);
    EXPECT_EQ(BlockCornerStatistics(work.data(), 282, 210).n, 1645);

    const DoublePlane out = Normalize(work);
    // Column 45 still takes the left corner, 11.5 + 1.6171234 x 33.5 = 65.67, while column 46, the
    // last of the block, takes the right one, 58.5 - 1.6171234 x 12.5 = 38.29. The values -7.10
    // and 393.84 lie outside 0 to 255 and must stay so.
    const struct {
        int x, y;
        double value;
    } cases[] = {{0, 0, -7.0969188},
                 {45, 0, 65.6736331},
                 {46, 0, 38.2859578},
                 {327, 243, 393.8412544},
                 {328, 244, 326.5146388}};
    for (const auto& c : cases)
        EXPECT_NEAR(out[PixelIndex(c.x, c.y)], c.value, SevenDecimals) << c.x << ',' << c.y;
    EXPECT_EQ(out[PixelIndex(47, 0)], 47.0);
}

TEST(NormalizeContrast, RowRampUsesTheCutWindowForCornerC) {
    const DoublePlane work = PlaneOf([](int, int y) { return double(y); });
    const CornerStatistics s = BlockCornerStatistics(work.data(), 0, 0);
    EXPECT_EQ(s.mean[0], 8.5);
    EXPECT_EQ(s.mean[2], 43.5);
    EXPECT_NEAR(s.deviation[0], 5.1881275, SevenDecimals);
    const DoublePlane out = Normalize(work);
    // Rows switch corners in the same way: row 33 uses the mean 8.5, and row 34, the last of the
    // block, uses corner 2 with the mean 43.5 of rows 35 to 52.
    EXPECT_NEAR(out[PixelIndex(0, 33)], 43.5507762, SevenDecimals);
    EXPECT_NEAR(out[PixelIndex(0, 34)], 29.9088827, SevenDecimals);
}

TEST(NormalizeContrast, UnprocessedAreaKeepsItsZerosWhateverTheInput) {
    const DoublePlane work = PlaneOf([](int x, int y) { return double((x * 7 + y * 13) % 256); });
    const DoublePlane out = Normalize(work);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            if (x >= NormAreaWidth || y >= NormAreaHeight) {
                ASSERT_EQ(out[PixelIndex(x, y)], 0.0) << x << ',' << y;
            }
        }
}

TEST(NormalizeContrast, VeryLowReferenceLeavesTheInputWithinRounding) {
    const DoublePlane work = PlaneOf([](int x, int y) { return 0.5 + (x * 31 + y * 17) % 255; });
    // With r = -40 even a deviation of 0 reaches r + 40, so the gain is 1; what remains is the
    // rounding from subtracting and adding back the mean.
    const DoublePlane out = Normalize(work, -40, 3);
    for (int y = 0; y < NormAreaHeight; ++y)
        for (int x = 0; x < NormAreaWidth; ++x)
            ASSERT_NEAR(out[PixelIndex(x, y)], work[PixelIndex(x, y)], 1e-12) << x << ',' << y;
}

TEST(NormalizeContrast, AnOutputBeyondTheDoubleRangeIsAnOverflow) {
    const DoublePlane work = PlaneOf([](int x, int) { return x % 2 == 0 ? 100.0 : 140.0; });
    // The deviation equals r, so the gain is DBL_MAX itself, and multiplying it by a contrast of
    // 20 leaves the double range.
    EXPECT_THROW(Normalize(work, 20, DBL_MAX), OverflowError);
    EXPECT_NO_THROW(Normalize(DoublePlane(PlaneSize, 128.5), 20, DBL_MAX));  // no contrast
}

}  // namespace
}  // namespace plate
