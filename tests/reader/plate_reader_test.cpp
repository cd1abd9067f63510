/*
 * Checks the plate reader end to end on a tiny ONNX model whose step probabilities can be worked
 * out by hand, so expected texts and confidences are closed formulas instead of recorded outputs.
 * The fixture writes the model into a fresh folder, a test may add a calibration or a broken model
 * beside it, and then constructs the reader, which is where load errors must surface. Readings run
 * on one synthetic picture of bright bars, from which the formulas count bright and dark steps.
 */
#include "reader/plate_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tiny_model.h"

namespace plate::reader {
namespace {

// A folder of its own per test, holding the tiny model (and its calibration when a test writes
// one).
class PlateReaderTest : public testing::Test {
  protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::path(testing::TempDir()) / "plate_reader" / info->name();
        // Clears what an earlier run left here; a leftover reader.calibration would make the
        // uncalibrated test fail.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        model_ = folder_ / "reader.onnx";
        test::WriteOnnx(test::BrightReadsA(), model_);
    }

    // 256 x 64, dark (30) but for bright (200) bars over the columns [32, 64) and [128, 192): at
    // the model's half width, steps 4-7 and 16-23 of its 32.
    static std::vector<std::uint8_t> TwoBars() {
        std::vector<std::uint8_t> pixels(Width * Height, 30);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if ((x >= 32 && x < 64) || (x >= 128 && x < 192)) pixels[y * Width + x] = 200;
        return pixels;
    }
    // Rows follow each other without padding, so the stride equals the width. The view gets the
    // vector's data pointer, so callers keep the vector in a variable while reading.
    static finder::GrayView View(const std::vector<std::uint8_t>& pixels) {
        return {pixels.data(), Width, Height, Width};
    }

    static constexpr int Width = 256, Height = 64;
    std::filesystem::path folder_, model_;
};

// The tiny model's step probabilities: 'A' where bright, the blank where dark (BrightReadsA).
const double BrightA = std::exp(4.0) / (std::exp(4.0) + 1 + 35 * std::exp(-10.0));
// Both are softmax values over 37 classes. Relative to the blank's 0, 'A' scores 4 on a bright
// step and -4 on a dark one, and the other 35 classes -10, giving about 0.982 and 0.980.
const double DarkBlank = 1 / (1 + std::exp(-4.0) + 35 * std::exp(-10.0));

TEST_F(PlateReaderTest, ReadsThroughTheModelsContract) {
    PlateReader reader(model_);
    EXPECT_FALSE(reader.calibrated());
    const std::vector<std::uint8_t> pixels = TwoBars();
    // Without widening the crop is the whole picture, which keeps each step on 8 source columns as
    // the formulas assume.
    const Reading reading = reader.read(View(pixels), Box{0, 0, Width, Height}, {.widen = false});
    EXPECT_EQ(reading.text, "AA");
    // The bars cover 4 + 8 = 12 steps and the dark rest 20. The dark steps 8-15 between them keep
    // the two As from merging into one.
    EXPECT_NEAR(reading.confidence, std::pow(BrightA, 12) * std::pow(DarkBlank, 20), 1e-6);
    ASSERT_EQ(reading.characterConfidences.size(), 2u);
    EXPECT_NEAR(reading.characterConfidences[0], BrightA, 1e-6);
    ASSERT_FALSE(reading.alternatives.empty());
    EXPECT_EQ(reading.alternatives[0].text, "AA");
    EXPECT_NEAR(reading.alternatives[0].confidence, reading.confidence, 1e-12);
    EXPECT_LE(reading.alternatives.size(), std::size_t(DefaultAlternativeCount));
    // The all-blank path spells the empty text, which must not be offered as an alternative.
    for (const Alternative& alternative : reading.alternatives)
        EXPECT_FALSE(alternative.text.empty());
    EXPECT_FALSE(reading.regionFormat);

    // A box over the first bar and a little dark on either side, widened: one A.
    EXPECT_EQ(reader.read(View(pixels), Box{24, 8, 72, 56}).text, "A");
}

TEST_F(PlateReaderTest, CalibratesWithThePlattLineBesideTheModel) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reader's constructor looks for it.
    std::ofstream(folder_ / "reader.calibration") << "# fitted on a validation split\nplatt 2 1\n";
    PlateReader reader(model_);
    EXPECT_TRUE(reader.calibrated());
    const std::vector<std::uint8_t> pixels = TwoBars();
    const Reading reading = reader.read(View(pixels), Box{0, 0, Width, Height}, {.widen = false});
    const double p = std::pow(BrightA, 12) * std::pow(DarkBlank, 20);
    // The line's numbers are slope and offset on the log of the raw confidence: p is about 0.542,
    // 2 ln p + 1 about -0.225, and the logistic of that about 0.444.
    EXPECT_NEAR(reading.confidence, 1 / (1 + std::exp(-(2 * std::log(p) + 1))), 1e-6);
}

TEST_F(PlateReaderTest, BoxesWithoutACropReadNothing) {
    PlateReader reader(model_);
    const std::vector<std::uint8_t> pixels = TwoBars();
    // In turn: a default box, no width, a single pixel, a single row, and boxes wholly right of
    // and wholly above and left of the picture.
    for (const Box& box : {Box{}, Box{40, 20, 40, 30}, Box{40, 20, 41, 21}, Box{40, 20, 80, 21},
                           Box{300, 10, 340, 30}, Box{-50, -20, -10, -2}}) {
        const Reading reading = reader.read(View(pixels), box);
        EXPECT_EQ(reading.text, "") << box.x0 << "," << box.y0 << "," << box.x1 << "," << box.y1;
        EXPECT_EQ(reading.confidence, 0);
        EXPECT_TRUE(reading.alternatives.empty());
    }
    // A dark box: a crop, but nothing on it.
    EXPECT_EQ(reader.read(View(pixels), Box{70, 10, 120, 50}, {.widen = false}).text, "");
    const std::uint8_t one = 0;
    EXPECT_EQ(reader.read({&one, 1, 1, 1}, Box{0, 0, 1, 1}).text, "");
    // An empty picture is a caller's error and throws, unlike an empty box, which gives an empty
    // reading.
    EXPECT_THROW(reader.read({}, Box{0, 0, 1, 1}), std::invalid_argument);
}

// Expects construction to throw a runtime_error whose message begins with `start` and contains
// `part`. An exception of another type passes through and fails the calling test.
void ExpectLoadError(const std::filesystem::path& model, const std::string& start,
                     const std::string& part) {
    try {
        PlateReader reader(model);
        FAIL() << "no error loading " << model;
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // rfind from position 0 can match at the very beginning alone, which makes this a prefix
        // test.
        EXPECT_EQ(message.rfind(start, 0), 0u) << message;
        EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

TEST_F(PlateReaderTest, LoadingErrorsSayWhichFileAndWhy) {
    const std::string start = "cannot load the reader model ";
    ExpectLoadError(folder_ / "none.onnx", start + (folder_ / "none.onnx").string(),
                    ": no such file");
    ExpectLoadError(folder_, start + folder_.string(), ": not a regular file");
    std::ofstream(folder_ / "text.onnx") << "not a model";
    ExpectLoadError(folder_ / "text.onnx", start + (folder_ / "text.onnx").string(),
                    ": OpenCV cannot read it as an ONNX model");
    // One class short of the 37 expected, with weights and biases cut to match so that the file
    // stays consistent and the output shape is what gets rejected.
    test::TinyModel shortOfClasses = test::BrightReadsA();
    shortOfClasses.classes = 36;
    shortOfClasses.weights.resize(36 * 32 * 4);
    shortOfClasses.biases.resize(36);
    test::WriteOnnx(shortOfClasses, folder_ / "short.onnx");
    ExpectLoadError(folder_ / "short.onnx", start,
                    "its output \"logits\" is [1, 36, 1, 32], not [1, 37, 1, T] of float");
    std::ofstream(folder_ / "reader.calibration") << "platt 2\n";
    ExpectLoadError(model_, (folder_ / "reader.calibration").string() + ":1: ",
                    "expected two numbers after \"platt\", found \"platt 2\"");
}

}  // namespace
}  // namespace plate::reader
