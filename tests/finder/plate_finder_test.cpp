// The finder on synthetic pictures: drawn plates found, boxes in the picture's own pixels, no
// boxes without text, any picture size accepted.
#include "finder/plate_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "synthetic_plates.h"

namespace plate::finder {
namespace {

using testing::BestBoxText;
using testing::DrawGround;
using testing::DrawPlate;
using testing::Iou;
using testing::PlateDrawing;
using testing::ViewOf;

void ExpectInside(const std::vector<Box>& boxes, int width, int height) {
    for (const Box& b : boxes) {
        EXPECT_GE(b.x0, 0);
        EXPECT_GE(b.y0, 0);
        EXPECT_LT(b.x0, b.x1);
        EXPECT_LT(b.y0, b.y1);
        EXPECT_LE(b.x1, width);
        EXPECT_LE(b.y1, height);
    }
    for (std::size_t i = 1; i < boxes.size(); ++i) EXPECT_GE(boxes[i - 1].score, boxes[i].score);
}

struct PlateCase {
    const char* name;
    PlateDrawing drawing;
};

class DrawnPlate : public ::testing::TestWithParam<PlateCase> {};

TEST_P(DrawnPlate, IsTheBestBox) {
    const PlateDrawing& d = GetParam().drawing;
    const cv::Mat picture = DrawPlate(d);
    const std::vector<Box> boxes = FindPlates(ViewOf(picture), 3);
    ASSERT_FALSE(boxes.empty());
    ExpectInside(boxes, d.picture.width, d.picture.height);
    EXPECT_GE(Iou(boxes.front(), d.plate), 0.5) << BestBoxText(boxes.front());
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndPolarities, DrawnPlate,
    ::testing::Values(
        // A plate a seventh of the picture wide, and one nearly half of it: the two ends of the
        // pyramid.
        PlateCase{"small_dark_on_light", {{768, 576}, {300, 400, 130, 28}, false}},
        PlateCase{"small_light_on_dark", {{768, 576}, {300, 400, 130, 28}, true}},
        PlateCase{"large_dark_on_light", {{768, 576}, {150, 200, 360, 80}, false}},
        PlateCase{"large_light_on_dark", {{768, 576}, {150, 200, 360, 80}, true}},
        // Odd sizes: larger than the work image, and smaller than it.
        PlateCase{"odd_size_larger", {{1001, 777}, {411, 503, 190, 41}, false}},
        PlateCase{"odd_size_smaller", {{301, 203}, {97, 121, 110, 25}, false}},
        // Several times the work image's area (reduced in whole blocks first), the plate at the
        // bottom right corner, where the blocks leave out a column or two.
        PlateCase{"three_times_larger", {{2501, 1999}, {1855, 1853, 640, 140}, false}},
        // A very wide picture: the plate keeps its shape in the work image.
        PlateCase{"panorama", {{2400, 500}, {1500, 300, 200, 44}, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The box reaches the plate's edges however much ground lies around the characters: a fixed
// margin of a quarter of a height above and below would cover two thirds of a plate whose
// characters are under half its height.
class PlateGround : public ::testing::TestWithParam<PlateCase> {};

TEST_P(PlateGround, BoxReachesThePlatesEdges) {
    const PlateDrawing& d = GetParam().drawing;
    const std::vector<Box> boxes = FindPlates(ViewOf(DrawPlate(d)), 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_GE(Iou(boxes.front(), d.plate), 0.8) << BestBoxText(boxes.front());
}

INSTANTIATE_TEST_SUITE_P(
    CharacterShares, PlateGround,
    ::testing::Values(
        // North American proportions: a plate 3.5 times as wide as high (the font is wider than a
        // plate's), characters 45 % of its height.
        PlateCase{"tall_ground_dark_on_light",
                  {{1280, 720}, {450, 400, 420, 120}, false, "7ABC123", 0.45}},
        PlateCase{"tall_ground_light_on_dark",
                  {{1280, 720}, {450, 400, 420, 120}, true, "7ABC123", 0.45}},
        // A European plate, its characters filling most of its height.
        PlateCase{"european", {{1024, 768}, {400, 500, 300, 64}, false, "AB 123 CD", 0.7}}),
    [](const auto& info) { return std::string(info.param.name); });

// A night picture: the whole scene a few gray levels deep, the characters some 8 levels from their
// plate, under the usual ink offset. The finder, finding no row at all, looks again with a lower
// one.
class DimPlate : public ::testing::TestWithParam<PlateCase> {};

TEST_P(DimPlate, IsFoundOnASecondLook) {
    const PlateDrawing& d = GetParam().drawing;
    cv::Mat dim;
    DrawPlate(d).convertTo(dim, CV_8U, 0.06, 12);
    const std::vector<Box> boxes = FindPlates(ViewOf(dim), 2);
    ASSERT_FALSE(boxes.empty());
    ExpectInside(boxes, d.picture.width, d.picture.height);
    EXPECT_GE(Iou(boxes.front(), d.plate), 0.5) << BestBoxText(boxes.front());
}

INSTANTIATE_TEST_SUITE_P(
    Night, DimPlate,
    ::testing::Values(
        PlateCase{"dark_on_light", {{1280, 720}, {500, 400, 200, 48}, false, "7ABC123", 0.6}},
        PlateCase{"light_on_dark", {{1280, 720}, {500, 400, 200, 48}, true, "7ABC123", 0.6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindPlates, NoTextGivesNoBox) {
    const cv::Mat ground = DrawGround({800, 600});
    EXPECT_TRUE(FindPlates(ViewOf(ground), 5).empty());
}

TEST(FindPlates, RowStrideIsHonoured) {
    // The picture as the left part of a wider buffer, whose right part is noise: the same boxes.
    const PlateDrawing d{{640, 480}, {200, 300, 150, 33}, false};
    const cv::Mat picture = DrawPlate(d);
    cv::Mat wide(480, 700, CV_8UC1);
    cv::randu(wide, 0, 256);
    picture.copyTo(wide(cv::Rect(0, 0, 640, 480)));
    const std::vector<Box> alone = FindPlates(ViewOf(picture), 2);
    const std::vector<Box> inWide =
        FindPlates({wide.ptr<std::uint8_t>(0), 640, 480, wide.step[0]}, 2);
    ASSERT_EQ(alone.size(), inWide.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(alone[i].x0, inWide[i].x0);
        EXPECT_EQ(alone[i].y1, inWide[i].y1);
        EXPECT_EQ(alone[i].score, inWide[i].score);
    }
}

TEST(FindPlates, AnySizeIsAccepted) {
    // The largest are several times the work area, some of them too thin for whole blocks.
    const cv::Size sizes[] = {{1, 1},   {2, 3},     {7, 1},      {1, 4000},    {4000, 1},
                              {33, 17}, {5000, 40}, {3001, 997}, {2000000, 1}, {1, 2000000}};
    for (const cv::Size size : sizes) {
        cv::Mat noise(size, CV_8UC1);
        cv::randu(noise, 0, 256);
        std::vector<Box> boxes;
        ASSERT_NO_THROW(boxes = FindPlates(ViewOf(noise), 4)) << size;
        ExpectInside(boxes, size.width, size.height);
    }
}

TEST(FindPlates, AsksForNothingGetsNothing) {
    const cv::Mat picture = DrawPlate({{640, 480}, {200, 300, 150, 33}, false});
    EXPECT_TRUE(FindPlates(ViewOf(picture), 0).empty());
    EXPECT_TRUE(FindPlates(GrayView{}, 2).empty());
    EXPECT_EQ(FindPlates(ViewOf(picture), 1).size(), 1u);
}

TEST(FindPlates, TimingsCoverTheStages) {
    const cv::Mat picture = DrawPlate({{640, 480}, {200, 300, 150, 33}, false});
    FinderTimings timings;
    FindPlates(ViewOf(picture), 2, &timings);
    EXPECT_GT(timings.glyphs, 0.0);
    EXPECT_GT(timings.total(), timings.glyphs);
}

}  // namespace
}  // namespace plate::finder
