// PNG reading of every colour type, and what the command line writes as PNG.
#include "picture/png_codec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "picture/image_error.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using testing::EncodePngLayout;
using testing::NoiseImage;
using testing::PngLayout;

// PNG is lossless, so the samples must match exactly, without the tolerance the JPEG tests need.
TEST(PngCodec, RgbRoundTripIsExact) {
    const picture::RgbImage image = NoiseImage(37, 11, 3);
    const picture::RgbImage back = picture::DecodePng(picture::EncodePng(image));
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 11);
    EXPECT_EQ(back.samples, image.samples);
}

TEST(PngCodec, GrayViewIsEightBitGray) {
    const std::vector<std::uint8_t> grays = {0, 17, 128, 255, 3, 99};
    const picture::RgbImage back = picture::DecodePng(picture::EncodeGrayPng(3, 2, grays));
    // Six gray samples must come back as 6 * 3 = 18 bytes; on another size the assertion ends the
    // test before the loop can index past the end.
    ASSERT_EQ(back.samples.size(), 18u);
    for (std::size_t i = 0; i < grays.size(); ++i) {
        EXPECT_EQ(back.samples[3 * i], grays[i]);
        EXPECT_EQ(back.samples[3 * i + 1], grays[i]);
        EXPECT_EQ(back.samples[3 * i + 2], grays[i]);
    }
}

// One 2 x 1 picture in each colour type, with the RGB that must come out.
struct PngCase {
    const char* name;
    // Filled in the order width, height, colour type, bit depth, interlacing, raw row bytes,
    // palette, palette alpha.
    PngLayout layout;
    std::vector<std::uint8_t> expected;  // 2 pixels of red, green, blue
};

std::vector<PngCase> PngCases() {
    std::vector<PngCase> cases;
    cases.push_back({"gray8",
                     {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {7, 200}, {}, {}},
                     {7, 7, 7, 200, 200, 200}});
    // 16-bit samples round to the nearest 8-bit value (v / 257): 0x1280 -> 18.4 -> 18,
    // 0xFF00 -> 254.0 -> 254; cutting off the low byte would give 18 and 255.
    cases.push_back({"gray16",
                     {2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0x12, 0x80, 0xFF, 0x00}, {}, {}},
                     {18, 18, 18, 254, 254, 254}});
    // Both pixels share one byte, the left one in the highest bit: 0x80 is 1 then 0, stretched to
    // 255 and 0.
    cases.push_back(
        {"gray1", {2, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0x80}, {}, {}}, {255, 255, 255, 0, 0, 0}});
    // Samples are stored high byte first. Each is a multiple of 257 here (0x8080 / 257 = 128), so
    // no rounding is involved.
    cases.push_back({"rgb16",
                     {2,
                      1,
                      PNG_COLOR_TYPE_RGB,
                      16,
                      false,
                      {0, 0, 0xFF, 0xFF, 0x80, 0x80, 1, 1, 2, 2, 3, 3},
                      {},
                      {}},
                     {0, 255, 128, 1, 2, 3}});
    // The indices run 1, 0, so the second palette entry must come out first.
    cases.push_back({"palette",
                     {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {1, 0}, {10, 20, 30, 40, 50, 60}, {}},
                     {40, 50, 60, 10, 20, 30}});
    // Alpha composites over white: 0 keeps white, 255 keeps the colour, 128 mixes them
    // ((100 * 128 + 255 * 127 + 127) / 255 = 177).
    cases.push_back(
        {"rgba",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {100, 0, 50, 0, 100, 0, 50, 128}, {}, {}},
         {255, 255, 255, 177, 127, 152}});
    // Both pixels have gray 0 and differ in alpha alone: opaque black stays 0, the transparent one
    // becomes white.
    cases.push_back({"gray_alpha",
                     {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {0, 255, 0, 0}, {}, {}},
                     {0, 0, 0, 255, 255, 255}});
    // The alpha list is shorter than the palette. PNG treats the entries past its end as opaque,
    // so entry 1 keeps its 9 while entry 0 turns white.
    cases.push_back({"palette_transparency",
                     {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1}, {0, 0, 0, 9, 9, 9}, {0}},
                     {255, 255, 255, 9, 9, 9}});
    return cases;
}

TEST(PngCodec, DecodesEveryColourTypeToRgb) {
    for (const PngCase& c : PngCases()) {
        const picture::RgbImage image = picture::DecodePng(EncodePngLayout(c.layout));
        EXPECT_EQ(image.width, 2) << c.name;
        EXPECT_EQ(image.samples, c.expected) << c.name;
    }
}

// 19 x 13 is no multiple of the 8 x 8 interlacing pattern, so the passes also have to cope with
// incomplete blocks at the right and bottom.
TEST(PngCodec, DecodesInterlacedFiles) {
    const picture::RgbImage image = NoiseImage(19, 13, 8);
    PngLayout layout{19, 13, PNG_COLOR_TYPE_RGB, 8, true, image.samples, {}, {}};
    EXPECT_EQ(picture::DecodePng(EncodePngLayout(layout)).samples, image.samples);
}

TEST(PngCodec, ReportsDamageWithLibpngsReason) {
    const std::vector<std::uint8_t> good = picture::EncodePng(NoiseImage(8, 8, 1));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    auto badCrc = good;
    badCrc[29] ^= 0xFF;  // the header chunk's checksum
    auto badData = good;
    badData[45] ^= 0xFF;  // inside the compressed pixels
    // The good file has 268 bytes, so the cut leaves 134. The pixel data starts at 41, after the
    // signature (8), the header chunk (25) and its own length and type (8), hence 134 - 41 = 93
    // left. A change in how well the encoder compresses changes both numbers in the message.
    const Case cases[] = {
        {"cut short",
         {good.begin(), good.begin() + good.size() / 2},
         "damaged PNG file: file is truncated (chunk IDAT claims 211 bytes, 93 are left)"},
        {"header checksum", badCrc, "damaged PNG file: IHDR: CRC error"},
        {"signature only", {good.begin(), good.begin() + 8}, "damaged PNG file: file is truncated"},
    };
    for (const Case& c : cases) {
        try {
            picture::DecodePng(c.bytes);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const picture::ImageError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
        }
    }
    // The flipped byte also breaks the chunk's checksum, so only the exception type is pinned
    // here, not which check reports it.
    EXPECT_THROW(picture::DecodePng(badData), picture::ImageError);
}

TEST(PngCodec, RefusesHugeDimensionsBeforeAllocating) {
    // A valid header claiming 100000 x 100000 pixels and no pixel data.
    PngLayout layout{1, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0}, {}, {}};
    std::vector<std::uint8_t> bytes = EncodePngLayout(layout);
    // Patch width and height in IHDR and fix its CRC.
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
    };
    put32(16, 100000);
    put32(20, 100000);
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, so it must
    // be computed after both patches. With the old one the file would count as damaged and the
    // size limit would not be what is tested.
    put32(29, std::uint32_t(crc32(0, bytes.data() + 12, 17)));
    try {
        picture::DecodePng(bytes);
        ADD_FAILURE() << "decoded";
    } catch (const picture::ImageError& error) {
        EXPECT_STREQ(error.what(), "image too large (100000 x 100000)");
    }
}

}  // namespace
}  // namespace plate::cli
