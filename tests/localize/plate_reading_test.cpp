// Reading as a stage of the localization library: every plate read on the gray picture its
// localizer saw, with its box in that picture's pixels, by the reader the options name.
#include "localize/plate_reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "finder/gray_picture.h"
#include "localize/localizer.h"
#include "picture/frame_scaler.h"
#include "reader/plate_reader.h"
#include "sample/sample_scene.h"
#include "tiny_model.h"

namespace plate::localize {
namespace {

namespace fs = std::filesystem;

class PlateReadingTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) / "plate_reading" /
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        options_.read = true;
        options_.model = folder_ / "reader.onnx";
        // Reads 'A' wherever the stretched crop is bright: any box gives a text that depends on
        // exactly which pixels it covers.
        reader::test::WriteOnnx(reader::test::BrightReadsA(), options_.model);
    }

    // What the reader gives for `box` of `gray`, read directly.
    reader::Reading Direct(const finder::GrayView& gray, const Box& box,
                           reader::ReadOptions read = {}) {
        reader::PlateReader plateReader(options_.model);
        return plateReader.read(gray, box, read);
    }

    fs::path folder_;
    ReadingOptions options_;
};

// The sample scene at twice its size, pixel for pixel.
picture::RgbImage Doubled(const picture::RgbImage& image) {
    picture::RgbImage doubled(image.width * 2, image.height * 2);
    for (int y = 0; y < doubled.height; ++y)
        for (int x = 0; x < doubled.width; ++x)
            std::copy_n(image.at(x / 2, y / 2), 3, doubled.at(x, y));
    return doubled;
}

TEST_F(PlateReadingTest, PicturePlatesAreReadOnThePicturesOwnGray) {
    picture::DecodedImage decoded;
    decoded.pixels = Doubled(MakeSampleScene());
    decoded.fileWidth = decoded.pixels.width;
    decoded.fileHeight = decoded.pixels.height;
    const finder::GrayPicture gray = finder::ToGray(decoded.pixels);
    for (const MethodEntry& entry : Methods()) {
        SCOPED_TRACE(entry.commandLineName);
        Localization unread, read;
        MakeLocalizer(entry.method)->localizePicture(PictureInput::Of(decoded), unread);
        MakeLocalizer(entry.method, DefaultPlateCount, options_)
            ->localizePicture(PictureInput::Of(decoded), read);
        ASSERT_FALSE(read.plates.empty());
        ASSERT_EQ(read.boxes(), unread.boxes());  // reading changes no box
        for (const Plate& plate : unread.plates) EXPECT_FALSE(plate.reading);
        for (const Plate& plate : read.plates) {
            ASSERT_TRUE(plate.reading);
            EXPECT_EQ(*plate.reading, Direct(gray.view(), plate.box));
        }
    }
}

// The frame entry reads on the caller's full-size gray when it has one, its boxes as they are;
// otherwise on the frame's gray, its boxes scaled to the frame.
TEST_F(PlateReadingTest, FramePlatesAreReadOnTheSourceGrayWhenGiven) {
    const picture::RgbImage source = Doubled(MakeSampleScene());
    const finder::GrayPicture sourceGray = finder::ToGray(source);
    const ColorFrame frame = picture::ScaleToFrame(source);
    finder::GrayPicture frameGray;
    finder::ToGray(frame, frameGray);
    const FrameParameters parameters;
    const auto localizer = MakeLocalizer(Method::EdgeDensity, DefaultPlateCount, options_);
    FrameInput input{frame, parameters, source.width, source.height};

    Localization onFrame, onSource;
    localizer->localizeFrame(input, onFrame);
    input.sourceGray = sourceGray.view();
    localizer->localizeFrame(input, onSource);
    ASSERT_EQ(onFrame.boxes(), onSource.boxes());
    ASSERT_FALSE(onFrame.plates.empty());
    for (std::size_t i = 0; i < onFrame.plates.size(); ++i) {
        const Box box = onFrame.plates[i].box;
        EXPECT_EQ(*onSource.plates[i].reading, Direct(sourceGray.view(), box));
        const Box inFrame{box.x0 / 2, box.y0 / 2, (box.x1 + 1) / 2, (box.y1 + 1) / 2, box.score};
        EXPECT_EQ(BoxInReadingPicture(box, {frameGray.view(), 2, 2}), inFrame);
        EXPECT_EQ(*onFrame.plates[i].reading, Direct(frameGray.view(), inFrame));
    }
}

// A crop from another tool is one plate, the whole picture, read unwidened, in a region.
TEST_F(PlateReadingTest, AsPlateReadsTheWholePictureInItsRegion) {
    // Dark, but for two bright bars: "AA" to the tiny model.
    picture::RgbImage crop(256, 64);
    for (int y = 0; y < crop.height; ++y)
        for (int x = 0; x < crop.width; ++x)
            std::fill_n(crop.at(x, y), 3, (x >= 32 && x < 64) || (x >= 128 && x < 192) ? 200 : 30);
    picture::DecodedImage decoded{crop, crop.width, crop.height, 1};
    std::ofstream(folder_ / "two.txt") << "LL  # two letters\n";
    options_.asPlate = true;
    options_.region = (folder_ / "two.txt").string();
    Localization found;
    MakeLocalizer(Method::CharacterRows, DefaultPlateCount, options_)
        ->localizePicture(PictureInput::Of(decoded), found);
    ASSERT_EQ(found.plates.size(), 1u);
    EXPECT_EQ(found.plates[0].box, (Box{0, 0, 256, 64}));
    EXPECT_EQ(found.stoppedIn, "completed");
    ASSERT_TRUE(found.plates[0].reading);
    EXPECT_EQ(found.plates[0].reading->text, "AA");
    EXPECT_EQ(found.plates[0].reading->regionFormat, "LL");
}

// A missing model or region is one error naming the file, when the reading is set; the
// localizer then reads as before.
TEST_F(PlateReadingTest, MissingFilesAreNamedOnce) {
    const auto localizer = MakeLocalizer(Method::CharacterRows, DefaultPlateCount, options_);
    ReadingOptions missing = options_;
    missing.model = folder_ / "gone.onnx";
    try {
        localizer->setReading(missing);
        FAIL() << "a missing model was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot load the reader model " + missing.model.string() + ": no such file");
    }
    ReadingOptions noRegion = options_;
    noRegion.region = "atlantis";
    EXPECT_THROW(localizer->setReading(noRegion), std::runtime_error);
    EXPECT_EQ(localizer->reading().model, options_.model);

    // Reading off needs no model at all.
    ReadingOptions off;
    off.model = folder_ / "gone.onnx";
    EXPECT_NO_THROW(MakeLocalizer(Method::EdgeDensity, DefaultPlateCount, off));
    // The default places end with the source tree's models/reader.onnx.
    ASSERT_FALSE(DefaultModelPaths().empty());
    EXPECT_EQ(DefaultModelPaths().back().filename(), "reader.onnx");
}

}  // namespace
}  // namespace plate::localize
