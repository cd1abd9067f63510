// JPEG reading, and the promise about reduced-scale decoding of large files.
#include "picture/jpeg_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "picture/frame_scaler.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

TEST(JpegScale, ChoosesTheStrongestHalvingThatKeepsTheFloor) {
    struct Case {
        int width, height;
        picture::ScaleFloor floor;
        int eighths;
    };
    const Case cases[] = {
        {1536, 1152, {768, 576}, 4},  // exactly twice the floor: halved
        {1535, 1152, {768, 576}, 4},  // ceil(1535 / 2) is still 768
        {1534, 1152, {768, 576}, 8},  // one column short of halving
        {1536, 1150, {768, 576}, 8},  // one row short
        {3072, 2304, {768, 576}, 2},  // a quarter
        {3068, 2304, {768, 576}, 4},
        {6144, 4608, {768, 576}, 1},  // an eighth
        {9000, 1200, {768, 576}, 4},  // the shorter direction decides
        {1000, 750, {768, 576}, 8},   // the photographs' usual sizes stay whole
        {384, 288, {384, 288}, 8},
        // ceil(width * k / 8): 6137 / 8 rounds up to 768 columns.
        {6137, 4601, {768, 576}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture::JpegScaleEighths(c.width, c.height, c.floor), c.eighths)
            << c.width << " x " << c.height;
}

TEST(JpegReader, DecodesColourAndGrayFilesCloseToTheirSource) {
    const picture::RgbImage source = Resampled(MakeSampleScene(), 200, 150);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool gray;
    };
    const Case cases[] = {{"colour", EncodeJpeg(source, 95), false},
                          {"progressive", EncodeJpeg(source, 95, true), false},
                          {"arithmetic", EncodeJpeg(source, 95, false, true), false},
                          {"arithmetic progressive", EncodeJpeg(source, 95, true, true), false},
                          {"gray", EncodeGrayJpeg(source, 95), true}};
    for (const Case& c : cases) {
        const picture::DecodedImage decoded = picture::DecodeJpeg(c.bytes);
        ASSERT_EQ(decoded.pixels.width, 200) << c.name;
        ASSERT_EQ(decoded.pixels.height, 150) << c.name;
        EXPECT_EQ(decoded.fileWidth, 200);
        EXPECT_EQ(decoded.fileHeight, 150);
        double error = 0;
        for (std::size_t i = 0; i < source.samples.size(); ++i) {
            const int want = c.gray ? source.samples[i / 3 * 3] : source.samples[i];
            error += std::abs(int(decoded.pixels.samples[i]) - want);
        }
        // Lossy, and the scene's sharp colour edges suffer from the halved chroma resolution,
        // but a channel swap or a wrong colour space would give tens of levels.
        EXPECT_LT(error / double(source.samples.size()), 6.0) << c.name;
        if (c.gray)
            for (std::size_t i = 0; i < decoded.pixels.samples.size(); i += 3) {
                ASSERT_EQ(decoded.pixels.samples[i], decoded.pixels.samples[i + 1]);
                ASSERT_EQ(decoded.pixels.samples[i], decoded.pixels.samples[i + 2]);
            }
    }
}

TEST(JpegReader, ConvertsAdobeCmyk) {
    // Adobe stores inks inverted: 255 is no ink. Cyan-free, magenta-free, yellow full, no black
    // gives (255, 255, 0); a full black gives (0, 0, 0).
    struct Case {
        std::uint8_t c, m, y, k;  // as stored
        std::uint8_t r, g, b;
    };
    const Case cases[] = {{255, 255, 0, 255, 255, 255, 0},
                          {255, 255, 255, 0, 0, 0, 0},
                          {0, 255, 255, 255, 0, 255, 255},
                          {128, 255, 255, 255, 128, 255, 255}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> cmyk;
        for (int i = 0; i < 16 * 16; ++i) cmyk.insert(cmyk.end(), {c.c, c.m, c.y, c.k});
        const picture::DecodedImage decoded = picture::DecodeJpeg(EncodeCmykJpeg(16, 16, cmyk));
        const std::uint8_t* p = decoded.pixels.at(8, 8);
        EXPECT_NEAR(p[0], c.r, 2);
        EXPECT_NEAR(p[1], c.g, 2);
        EXPECT_NEAR(p[2], c.b, 2);
    }
}

TEST(JpegReader, RefusesDamagedAndTruncatedFiles) {
    const std::vector<std::uint8_t> good = EncodeJpeg(NoiseImage(64, 48, 4), 90);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"cut in the pixels", {good.begin(), good.begin() + long(good.size() * 3 / 4)}},
        {"cut in the header", {good.begin(), good.begin() + 40}},
        {"start marker only", {0xFF, 0xD8, 0xFF}},
    };
    for (const Case& c : cases) {
        try {
            picture::DecodeJpeg(c.bytes);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const picture::ImageError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("damaged JPEG file: ", 0), 0u)
                << c.name << ": " << error.what();
        }
    }
}

TEST(JpegReader, ReducedDecodingKeepsTheFileSize) {
    const std::vector<std::uint8_t> bytes =
        EncodeJpeg(Resampled(MakeSampleScene(), 1601, 1203), 85);
    const picture::DecodedImage decoded = picture::DecodeImage(bytes, true);
    EXPECT_EQ(decoded.pixels.width, 801);  // ceil(1601 / 2)
    EXPECT_EQ(decoded.pixels.height, 602);
    EXPECT_EQ(decoded.fileWidth, 1601);
    EXPECT_EQ(decoded.fileHeight, 1203);
    EXPECT_EQ(decoded.reduction, 2);
    const picture::DecodedImage whole = picture::DecodeImage(bytes, false);
    EXPECT_EQ(whole.reduction, 1);
    EXPECT_EQ(whole.pixels.width, 1601);
    EXPECT_EQ(whole.pixels.height, 1203);
}

// What the reduced decoding promises: against the area average of the full-size decoding, the
// frame's channels differ by less than one level on average, and at most 3 % of them by more
// than 8 levels (the differences sit at sharp edges, where two routes of averaging part ways).
struct Deviation {
    double mean = 0;
    double over8 = 0;  // fraction
    int max = 0;
};

Deviation Compare(const ColorFrame& a, const ColorFrame& b) {
    Deviation d;
    std::size_t over = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int diff = std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
            d.mean += diff;
            d.max = std::max(d.max, diff);
            over += diff > 8;
        }
    d.mean /= double(a.size() * 3);
    d.over8 = double(over) / double(a.size() * 3);
    return d;
}

void ExpectWithinPromise(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    const picture::DecodedImage reduced = picture::DecodeImage(bytes, true);
    const picture::DecodedImage whole = picture::DecodeImage(bytes, false);
    ASSERT_LT(reduced.pixels.width, whole.pixels.width) << name << " was not reduced";
    const Deviation d = Compare(picture::ScaleToFrame(reduced), picture::ScaleToFrame(whole));
    EXPECT_LT(d.mean, 1.0) << name;
    EXPECT_LE(d.over8, 0.03) << name;
    std::cout << name << ": mean " << d.mean << ", over 8 levels " << 100 * d.over8
              << " %, largest " << d.max << "\n";
}

TEST(JpegReader, ReducedDecodingStaysWithinItsPromise) {
    // The sample scene has hard, pixel-sharp edges, a harder case than a photograph.
    const picture::RgbImage scene = MakeSampleScene();
    struct Size {
        int width, height;
    };
    // Odd sizes too: the decoder rounds the reduced size up, so its last column and row stand for
    // less of the picture than the others.
    for (const Size s : {Size{1536, 1152}, Size{1600, 1200}, Size{1601, 1203}, Size{2048, 1536},
                         Size{3200, 2400}, Size{3203, 2409}})
        for (int quality : {75, 92})
            ExpectWithinPromise(EncodeJpeg(Resampled(scene, s.width, s.height), quality),
                                std::to_string(s.width) + "x" + std::to_string(s.height) + " q" +
                                    std::to_string(quality));
}

TEST(JpegReader, ReducedDecodingOfLargePhotographsStaysWithinItsPromise) {
    const std::filesystem::path folder = PLATE_PHOTOS_DIR;
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no photographs at " << folder << " (set PLATE_PHOTOS_DIR)";
    int large = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".jpg") continue;
        const std::vector<std::uint8_t> bytes = ReadBytes(entry.path());
        const picture::DecodedImage reduced = picture::DecodeImage(bytes, true);
        if (reduced.pixels.width == reduced.fileWidth) continue;
        ++large;
        ExpectWithinPromise(bytes, entry.path().filename().string());
    }
    if (large == 0) GTEST_SKIP() << "no photograph in " << folder << " is large enough";
}

}  // namespace
}  // namespace plate::cli
