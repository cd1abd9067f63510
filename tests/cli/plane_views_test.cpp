// The PNG views of the dumps and the sample scene.
#include "cli/localize/plane_views.h"

#include <gtest/gtest.h>

#include <limits>

#include "picture/frame_scaler.h"
#include "plate/localization_run.h"
#include "plate/memory_host.h"
#include "sample/sample_scene.h"

namespace plate::cli {
namespace {

// Values below zero and NaN give 0, values above 255 give 255, and halves round up: 0.49 stays 0,
// 0.5 becomes 1 and 127.5 becomes 128.
TEST(PlaneViews, GrayViewRoundsAndHoldsToByteRange) {
    const std::pair<double, int> cases[] = {
        {0.0, 0},     {0.49, 0},    {0.5, 1},
        {127.5, 128}, {254.6, 255}, {255.0, 255},
        {300.0, 255}, {-3.7, 0},    {std::numeric_limits<double>::quiet_NaN(), 0}};
    DoublePlane plane(PlaneSize, 0.0);
    // The cases sit 1000 samples apart, the last at index 8000, with zeros between them, so a view
    // that shifted its samples would read 0 where 128 or 255 is expected.
    for (std::size_t i = 0; i < std::size(cases); ++i) plane[i * 1000] = cases[i].first;
    const std::vector<std::uint8_t> view = GrayView(plane.data());
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(view[i * 1000], cases[i].second) << cases[i].first;
}

TEST(PlaneViews, DisplayViewShowsTheLowByteLikeTheResultImage) {
    DoublePlane plane(PlaneSize, 255.0);
    // The sum is 5649426, whose remainder by 256 is 18. Holding it to the byte range, as GrayView
    // does, would give 255 instead, so this sample tells the two views apart.
    plane[0] = 18 + 256 * 52 + 65536 * 86;  // a colour value shows its red channel
    plane[1] = 0;
    plane[2] = 255 + 256 * 255;
    const std::vector<std::uint8_t> view = DisplayView(plane.data());
    EXPECT_EQ(view[0], 18);
    EXPECT_EQ(view[1], 0);
    EXPECT_EQ(view[2], 255);
    EXPECT_EQ(view[3], 255);
}

TEST(PlaneViews, HeatColoursFollowTheFixedScale) {
    struct Case {
        std::int32_t count;
        std::uint8_t r, g, b;
    };
    // Black, blue, red, yellow and white stand at 0, 16, 32, 48 and 64. Counts between two of them
    // mix the neighbours: 8 is half blue, 24 is half blue and half red. Counts outside 0 to 64
    // take the nearest end's colour.
    const Case cases[] = {{0, 0, 0, 0},        {8, 0, 0, 128},  {16, 0, 0, 255},
                          {24, 128, 0, 128},   {32, 255, 0, 0}, {48, 255, 255, 0},
                          {64, 255, 255, 255}, {-5, 0, 0, 0},   {99, 255, 255, 255}};
    for (const Case& c : cases) {
        std::uint8_t rgb[3];
        HeatColor(c.count, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.count;
        EXPECT_EQ(rgb[1], c.g) << c.count;
        EXPECT_EQ(rgb[2], c.b) << c.count;
    }
}

TEST(PlaneViews, HeatMapDrawsEachBlockAsEightByEightPixels) {
    BlockGrid grid(GridSize, 0);
    // Block (47, 35) covers x 376 to 383 and y 280 to 287, the frame's last corner; x 375 already
    // belongs to the block on its left.
    grid[BlockIndex(47, 35)] = 64;
    grid[BlockIndex(1, 0)] = 32;
    const picture::RgbImage map = HeatMapView(grid.data());
    EXPECT_EQ(FrameColor(map, 383, 287), MakeColor(255, 255, 255));
    EXPECT_EQ(FrameColor(map, 376, 280), MakeColor(255, 255, 255));
    EXPECT_EQ(FrameColor(map, 375, 287), MakeColor(0, 0, 0));
    EXPECT_EQ(FrameColor(map, 8, 7), MakeColor(255, 0, 0));
    EXPECT_EQ(FrameColor(map, 15, 0), MakeColor(255, 0, 0));
    EXPECT_EQ(FrameColor(map, 16, 0), MakeColor(0, 0, 0));
}

// The sample is what the README's first run shows, so the localization must find its plate.
TEST(SampleScene, TheBestWindowLiesOnThePlate) {
    const picture::RgbImage scene = MakeSampleScene();
    ASSERT_EQ(scene.width, 384);
    ASSERT_EQ(scene.height, 288);
    EXPECT_EQ(MakeSampleScene().samples, scene.samples);  // the same picture every time

    struct Windows : StageObserver {
        CandidateWindows windows;
        void resultImageDone(const double*, const CandidateWindows& w) override { windows = w; }
    } seen;
    MemoryHost host;
    host.source = picture::ScaleToFrame(scene);
    LocalizationEngine engine;
    engine.run(host, &seen);

    const PixelWindow best = seen.windows.first.clippedToFrame();
    // The overlap takes the larger of the low corners and the smaller of the high ones. It must be
    // found non-empty before its area is used: with both extents negative, the product would come
    // out positive.
    const PixelWindow overlap{std::max(best.x0, SamplePlate.x0), std::max(best.y0, SamplePlate.y0),
                              std::min(best.x1, SamplePlate.x1), std::min(best.y1, SamplePlate.y1)};
    ASSERT_FALSE(overlap.empty());
    // Both ends belong to the window, hence the + 1: x0 = 10 and x1 = 19 are ten pixels.
    const auto area = [](const PixelWindow& w) { return (w.x1 - w.x0 + 1) * (w.y1 - w.y0 + 1); };
    EXPECT_GT(area(overlap) * 2, area(best)) << "less than half of the best window is plate";
}

}  // namespace
}  // namespace plate::cli
