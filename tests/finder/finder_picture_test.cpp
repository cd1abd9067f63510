// Pictures read for the finder: a large picture averaged over whole blocks as its rows arrive
// (the finder's copy no larger than about its work size), the plate found in the file's pixels.
#include "finder/finder_picture.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "finder/work_image.h"
#include "localize/character_row_localizer.h"
#include "picture/png_codec.h"
#include "synthetic_plates.h"

namespace plate::finder {
namespace {

picture::RgbImage ColourOf(const cv::Mat& gray) {
    picture::RgbImage image(gray.cols, gray.rows);
    for (int y = 0; y < gray.rows; ++y)
        for (int x = 0; x < gray.cols; ++x) {
            // Gray in colour: the luma of equal red, green and blue is that value.
            std::uint8_t* p = image.at(x, y);
            p[0] = p[1] = p[2] = gray.at<std::uint8_t>(y, x);
        }
    return image;
}

TEST(FinderPicture, LargePictureIsAveragedOverWholeBlocksAsItsRowsArrive) {
    const testing::PlateDrawing d{{2501, 1999}, {1500, 1400, 640, 140}, false};
    const cv::Mat drawn = testing::DrawPlate(d);
    FinderPicture picture;
    DecodeForFinder(picture::EncodePng(ColourOf(drawn)), true, picture);

    const int k = WholeBlockSide(d.picture.width, d.picture.height);
    ASSERT_GT(k, 1);
    EXPECT_EQ(picture.scale, k);
    EXPECT_EQ(picture.fileWidth, d.picture.width);
    EXPECT_EQ(picture.fileHeight, d.picture.height);
    ASSERT_EQ(picture.gray.width, d.picture.width / k);
    ASSERT_EQ(picture.gray.height, d.picture.height / k);
    // Each pixel the rounded mean of its block; the last columns and rows left out.
    for (int y = 0; y < picture.gray.height; y += 37)
        for (int x = 0; x < picture.gray.width; x += 29) {
            const double mean = cv::mean(drawn(cv::Rect(x * k, y * k, k, k)))[0];
            EXPECT_NEAR(picture.gray.pixels[std::size_t(y) * picture.gray.width + x], mean, 0.5)
                << x << "," << y;
        }
    localize::CharacterRowLocalizer localizer(1);
    localize::Localization localized;
    localizer.localizePicture(localize::PictureInput::Of(picture), localized);
    const std::vector<Box> boxes = localized.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    const cv::Rect found(boxes[0].x0, boxes[0].y0, boxes[0].x1 - boxes[0].x0,
                         boxes[0].y1 - boxes[0].y0);
    const double common = (found & d.plate).area();
    EXPECT_GE(common / (found.area() + d.plate.area() - common), 0.5);
}

TEST(FinderPicture, PictureNearTheWorkSizeIsKeptWhole) {
    const cv::Mat drawn = testing::DrawPlate({{1280, 720}, {500, 400, 260, 56}, false});
    FinderPicture picture;
    DecodeForFinder(picture::EncodePng(ColourOf(drawn)), true, picture);
    EXPECT_EQ(picture.scale, 1);
    ASSERT_EQ(picture.gray.width, 1280);
    ASSERT_EQ(picture.gray.height, 720);
    EXPECT_TRUE(std::equal(picture.gray.pixels.begin(), picture.gray.pixels.end(),
                           drawn.begin<std::uint8_t>()));
}

}  // namespace
}  // namespace plate::finder
