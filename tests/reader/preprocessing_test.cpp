/*
 * Checks the contrast stretch and the crop that come before reading a plate. The stretch tests
 * give StretchPercentiles lists whose percentiles can be counted by hand and compare the floats
 * exactly. The crop cases form a table: one parameterized test passes each box to ReadingCrop for
 * a 640 x 480 picture and compares all four edges.
 */
#include "reader/preprocessing.h"

#include <gtest/gtest.h>

#include <vector>

namespace plate::reader {
namespace {

TEST(StretchPercentiles, StretchesBetweenThe2ndAnd98thPercentiles) {
    // 0..99: lo is 1 (two values <= 1), hi is 97 (98 values <= 97).
    std::vector<std::uint8_t> values(100);
    for (int i = 0; i < 100; ++i) values[i] = std::uint8_t(i);
    // The -1 lies outside the stretch's range, so an element left unwritten cannot pass for a 0.
    std::vector<float> out(values.size(), -1.0f);
    StretchPercentiles(values.data(), values.size(), out.data());
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    // (49 - 1) / (97 - 1) = 48 / 96; values below 1 or above 97 are clamped to 0 and 1.
    EXPECT_EQ(out[49], 0.5f);
    EXPECT_EQ(out[25], 24.0f / 96.0f);
    EXPECT_EQ(out[97], 1.0f);
    EXPECT_EQ(out[99], 1.0f);
}

TEST(StretchPercentiles, TakesTheModelsCountsOf82And4015) {
    // 81 zeros, one 10, 3932 values of 100, one 201, 81 values of 255: the 82nd smallest value
    // is 10 and the 4015th is 201; one count less would give 0 and 100.
    std::vector<std::uint8_t> values;
    values.insert(values.end(), 81, 0);
    values.push_back(10);
    values.insert(values.end(), 3932, 100);
    values.push_back(201);
    values.insert(values.end(), 81, 255);
    ASSERT_EQ(values.size(), std::size_t(InputWidth * InputHeight));
    std::vector<float> out(values.size());
    StretchPercentiles(values.data(), values.size(), out.data());
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[81], 0.0f);
    // Index 81 holds the 10 and index 82 the first 100: (100 - 10) / (201 - 10).
    EXPECT_EQ(out[82], 90.0f / 191.0f);
    EXPECT_EQ(out[4014], 1.0f);
    EXPECT_EQ(out[4095], 1.0f);
}

TEST(StretchPercentiles, GivesZeroForAnEvenPicture) {
    // Both percentiles are 7, so the span to divide by is 0; the result must be 0, not the NaN of
    // 0 / 0.
    std::vector<std::uint8_t> values(64, 7);
    std::vector<float> out(values.size(), -1.0f);
    StretchPercentiles(values.data(), values.size(), out.data());
    for (float x : out) EXPECT_EQ(x, 0.0f);
}

struct CropCase {
    const char* name;
    Box box;
    bool widen;
    Box expected;
};

class ReadingCropTest : public testing::TestWithParam<CropCase> {};

TEST_P(ReadingCropTest, WidensAndClipsToThePicture) {
    const CropCase& c = GetParam();
    const Box crop = ReadingCrop(640, 480, c.box, c.widen);
    EXPECT_EQ(crop, c.expected) << "got " << crop.x0 << "," << crop.y0 << "," << crop.x1 << ","
                                << crop.y1;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ReadingCropTest,
    testing::Values(
        CropCase{"widened_by_a_tenth", {50, 40, 150, 60}, true, {40, 38, 160, 62}},
        CropCase{"as_given_without_widening", {50, 40, 150, 60}, false, {50, 40, 150, 60}},
        // Edges at 98.5, 116.5, 99.5 and 105.5: each to its even neighbour.
        CropCase{"halves_rounded_to_even", {100, 100, 115, 105}, true, {98, 100, 116, 106}},
        CropCase{"clipped_at_the_corner", {0, 0, 50, 10}, true, {0, 0, 55, 11}},
        CropCase{"clipped_at_the_far_corner", {600, 470, 640, 480}, true, {596, 469, 640, 480}},
        CropCase{"whole_picture", {0, 0, 640, 480}, false, {0, 0, 640, 480}},
        CropCase{"empty_box", {10, 10, 10, 20}, true, {}},
        CropCase{"one_pixel", {10, 10, 11, 11}, true, {}},
        CropCase{"one_pixel_high", {10, 10, 60, 11}, false, {}},
        CropCase{"outside_the_picture", {700, 10, 720, 20}, true, {}},
        CropCase{"above_the_picture", {10, -30, 60, -10}, true, {}}),
    [](const testing::TestParamInfo<CropCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plate::reader
