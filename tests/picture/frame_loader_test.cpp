// Pictures decoded row by row straight into the frame's scaler give bit for bit the frame of the
// whole decoded picture scaled by ScaleToFrame, for every format and size, one loader reused for
// all of them as a job reuses it.
#include "picture/frame_loader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "picture/bmp_writer.h"
#include "picture/frame_scaler.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "picture/png_codec.h"
#include "picture/row_scaler.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

// A picture of any size with detail everywhere: the sample scene resampled, with noise over it
// so that neighbouring source pixels differ.
picture::RgbImage Detailed(int width, int height) {
    picture::RgbImage image = Resampled(MakeSampleScene(), width, height);
    const picture::RgbImage noise = NoiseImage(width, height, std::uint32_t(width * 7 + height));
    for (std::size_t i = 0; i < image.samples.size(); ++i)
        image.samples[i] = std::uint8_t((image.samples[i] + noise.samples[i] / 4) & 0xFF);
    return image;
}

std::vector<std::uint8_t> PngOf(const picture::RgbImage& image, bool alpha, bool interlaced) {
    std::vector<std::uint8_t> samples;
    for (std::size_t i = 0; i < image.samples.size(); i += 3) {
        samples.insert(samples.end(), image.samples.begin() + long(i),
                       image.samples.begin() + long(i) + 3);
        if (alpha) samples.push_back(std::uint8_t(i * 13));
    }
    return EncodePngLayout({image.width,
                            image.height,
                            alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                            8,
                            interlaced,
                            samples,
                            {},
                            {}});
}

struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

TEST(FrameLoader, GivesTheFrameOfTheWholeDecodedPictureBitForBit) {
    std::vector<Case> cases;
    // Shrinking, enlarging, one direction of each, exactly the frame, one pixel, odd sizes.
    const std::pair<int, int> sizes[] = {{384, 288}, {1000, 701}, {97, 61},   {384, 100},
                                         {50, 600},  {1, 1},      {577, 289}, {3001, 5}};
    for (const auto& [w, h] : sizes) {
        const picture::RgbImage image = Detailed(w, h);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        cases.push_back({"png_" + size, picture::EncodePng(image)});
        cases.push_back({"bmp_" + size, picture::EncodeBmp(image)});
        cases.push_back({"jpeg_" + size, EncodeJpeg(image, 85)});
    }
    const picture::RgbImage medium = Detailed(500, 333);
    cases.push_back({"png_alpha", PngOf(medium, true, false)});
    cases.push_back({"png_interlaced", PngOf(medium, false, true)});
    cases.push_back({"png_alpha_interlaced", PngOf(medium, true, true)});
    cases.push_back({"png_interlaced_frame_size", PngOf(Detailed(384, 288), false, true)});
    cases.push_back({"jpeg_progressive", EncodeJpeg(medium, 85, true)});
    cases.push_back({"jpeg_arithmetic", EncodeJpeg(medium, 85, false, true)});
    cases.push_back({"jpeg_gray", EncodeGrayJpeg(medium, 85)});
    cases.push_back(
        {"jpeg_cmyk", EncodeCmykJpeg(40, 30, std::vector<std::uint8_t>(40 * 30 * 4, 99))});
    // Reduced by the decoder (1/2 and 1/4), with sizes that are no multiple of the reduction.
    cases.push_back({"jpeg_reduced_2", EncodeJpeg(Detailed(1601, 1203), 85)});
    cases.push_back({"jpeg_reduced_4", EncodeJpeg(Detailed(3203, 2409), 80, true)});

    TempDir dir;
    picture::FrameLoader loader;
    ColorFrame frame;
    for (const Case& c : cases)
        for (bool reduce : {false, true}) {
            const std::filesystem::path path = dir / c.name;
            WriteBytes(path, c.bytes);
            const picture::DecodedImage whole = picture::ReadImageFile(path, reduce);
            const picture::PictureSize size = loader.load(path, reduce, frame);
            EXPECT_EQ(size.width, whole.fileWidth) << c.name;
            EXPECT_EQ(size.height, whole.fileHeight) << c.name;
            ASSERT_EQ(frame.size(), PlaneSize);
            EXPECT_TRUE(frame == picture::ScaleToFrame(whole))
                << c.name << (reduce ? " reduced" : " at full size");
        }
}

TEST(FrameLoader, RefusesWhatTheWholeDecodingRefuses) {
    TempDir dir;
    std::vector<std::uint8_t> cut = picture::EncodePng(Detailed(200, 100));
    cut.resize(cut.size() / 2);
    WriteBytes(dir / "cut.png", cut);
    WriteBytes(dir / "text.txt", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    picture::FrameLoader loader;
    ColorFrame frame;
    for (const char* name : {"cut.png", "text.txt", "missing.bmp"}) {
        std::string whole, rows;
        try {
            picture::ReadImageFile(dir / name, true);
        } catch (const picture::ImageError& error) {
            whole = error.what();
        }
        try {
            loader.load(dir / name, true, frame);
        } catch (const picture::ImageError& error) {
            rows = error.what();
        }
        EXPECT_FALSE(whole.empty()) << name;
        EXPECT_EQ(rows, whole) << name;
    }
    // The loader is still good for the next picture.
    WriteBytes(dir / "good.bmp", picture::EncodeBmp(Detailed(384, 288)));
    loader.load(dir / "good.bmp", true, frame);
    EXPECT_TRUE(frame == picture::ScaleToFrame(picture::ReadImageFile(dir / "good.bmp", true)));
}

}  // namespace
}  // namespace plate::cli
