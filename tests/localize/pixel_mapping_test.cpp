// Boxes between frame, work and picture pixels.
#include "localize/pixel_mapping.h"

#include <gtest/gtest.h>

#include "picture/frame_scaler.h"

namespace plate::localize {
namespace {

// A frame box covers exactly the picture pixels that its frame pixels average, for whole and
// broken ratios alike: the same footprint the scaler's own FootprintInImage gives a window.
TEST(PixelMapping, FrameToPictureIsTheScalersFootprint) {
    const Box frameBoxes[] = {
        {0, 0, 1, 1}, {10, 20, 50, 40}, {383, 287, 384, 288}, {0, 0, 384, 288}};
    for (const auto& [width, height] :
         {std::pair{384, 288}, {768, 576}, {1001, 701}, {1, 1}, {4000, 3000}}) {
        for (const Box& box : frameBoxes) {
            const Box mapped = FrameToPicture(box, width, height);
            const PixelWindow footprint =
                picture::FootprintInImage({box.x0, box.y0, box.x1 - 1, box.y1 - 1}, width, height);
            EXPECT_EQ(mapped, (Box{int(footprint.x0), int(footprint.y0), int(footprint.x1) + 1,
                                   int(footprint.y1) + 1}))
                << width << "x" << height;
            EXPECT_TRUE(0 <= mapped.x0 && mapped.x1 <= width && !mapped.empty());
        }
    }
    EXPECT_EQ(FrameToPicture({3, 4, 5, 6, 7.5}, 384, 288), (Box{3, 4, 5, 6, 7.5}));
}

// Mapped to the picture and back, a box covers at least its frame pixels again, and a picture
// box mapped to the frame covers the frame pixels holding its pixels.
TEST(PixelMapping, PictureToFrameCoversThePicturePixels) {
    for (const auto& [width, height] : {std::pair{384, 288}, {768, 576}, {1001, 701}, {100, 80}}) {
        const Box frameBox{37, 41, 120, 99};
        const Box back = PictureToFrame(FrameToPicture(frameBox, width, height), width, height);
        EXPECT_LE(back.x0, frameBox.x0);
        EXPECT_LE(back.y0, frameBox.y0);
        EXPECT_GE(back.x1, frameBox.x1);
        EXPECT_GE(back.y1, frameBox.y1);
    }
    EXPECT_EQ(PictureToFrame({0, 0, 768, 576}, 768, 576), (Box{0, 0, 384, 288}));
    EXPECT_EQ(PictureToFrame({2, 2, 4, 4}, 768, 576), (Box{1, 1, 2, 2}));
}

TEST(PixelMapping, WorkToPictureScalesAndClips) {
    EXPECT_EQ(WorkToPicture({1, 2, 3, 4, 9}, 1, 10, 10), (Box{1, 2, 3, 4, 9}));
    EXPECT_EQ(WorkToPicture({1, 2, 3, 4}, 4, 100, 100), (Box{4, 8, 12, 16}));
    // A reduced decode's last column stands for fewer file columns than the reduction.
    EXPECT_EQ(WorkToPicture({0, 0, 13, 13}, 8, 99, 100), (Box{0, 0, 99, 100}));
}

TEST(PixelMapping, EngineWindowsAreClippedAndMadeExclusive) {
    EXPECT_EQ(FrameBoxOfWindow({-40, 0, 40, 20}), (Box{0, 0, 41, 21}));
    EXPECT_EQ(FrameBoxOfWindow({376, 280, 456, 300}), (Box{376, 280, 384, 288}));
    EXPECT_TRUE(FrameBoxOfWindow({-4, 0, 4, -8}).empty());     // last row before the first
    EXPECT_TRUE(FrameBoxOfWindow({400, 0, 480, 20}).empty());  // wholly right of the frame
}

}  // namespace
}  // namespace plate::localize
