// BMP reading and writing: the saved layout byte for byte, and the variants other programs write.
#include <gtest/gtest.h>

#include <string>

#include "picture/bmp_reader.h"
#include "picture/bmp_writer.h"
#include "picture/byte_order.h"
#include "picture/image_error.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using testing::NoiseImage;

// At 384 pixels a row takes 1,152 bytes, already a multiple of 4, so the file has no padding: 54 +
// 288 * 1,152 = 331,830 bytes.
TEST(BmpWriter, FrameSizedFileHasTheSavedLayout) {
    picture::RgbImage image(384, 288);
    // Six different values in two opposite corners, so that swapped channels, flipped rows or
    // mirrored columns each put a wrong byte where the checks below look.
    image.at(0, 0)[0] = 18;  // top-left: red 18, green 52, blue 86
    image.at(0, 0)[1] = 52;
    image.at(0, 0)[2] = 86;
    image.at(383, 287)[0] = 1;  // bottom-right: red 1, green 2, blue 3
    image.at(383, 287)[1] = 2;
    image.at(383, 287)[2] = 3;
    const std::vector<std::uint8_t> bmp = picture::EncodeBmp(image);

    ASSERT_EQ(bmp.size(), 331830u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // `bytes` is 2 or 4; the loop reads anything other than 2 as a 32-bit value.
    struct Field {
        std::size_t offset;
        int bytes;
        std::uint32_t value;
        const char* meaning;
    };
    // The fields follow each other without a gap from byte 2 to byte 53, so together with the
    // signature they pin down the whole header.
    const Field fields[] = {
        {2, 4, 331830, "file size"},     {6, 2, 0, "reserved"},
        {8, 2, 0, "reserved"},           {10, 4, 54, "pixel offset"},
        {14, 4, 40, "header size"},      {18, 4, 384, "width"},
        {22, 4, 288, "positive height"}, {26, 2, 1, "planes"},
        {28, 2, 24, "bits per pixel"},   {30, 4, 0, "no compression"},
        {34, 4, 331776, "pixel bytes"},  {38, 4, 0, "x resolution"},
        {42, 4, 0, "y resolution"},      {46, 4, 0, "colours used"},
        {50, 4, 0, "important colours"},
    };
    for (const Field& f : fields) {
        const std::uint32_t actual =
            f.bytes == 2 ? picture::ReadLe16(&bmp[f.offset]) : picture::ReadLe32(&bmp[f.offset]);
        EXPECT_EQ(actual, f.value) << f.meaning;
    }
    // Bottom-up rows of 1,152 bytes, blue first: the top-left pixel opens the last row.
    const std::size_t lastRow = 54 + 287 * 1152;
    EXPECT_EQ(bmp[lastRow], 86);
    EXPECT_EQ(bmp[lastRow + 1], 52);
    EXPECT_EQ(bmp[lastRow + 2], 18);
    // The bottom-right pixel closes the first row.
    EXPECT_EQ(bmp[54 + 1149], 3);
    EXPECT_EQ(bmp[54 + 1150], 2);
    EXPECT_EQ(bmp[54 + 1151], 1);
}

// These widths need each possible padding: 1 and 5 take one byte, 2 takes two, 3 and 7 take three,
// 4 takes none. At width 5 the 15 pixel bytes grow to a stride of 16, and the file to 54 + 3 * 16
// = 102 bytes.
TEST(BmpWriter, PadsOddRowsAndReadsBackIdentically) {
    for (int width : {1, 2, 3, 4, 5, 7}) {
        const picture::RgbImage image = NoiseImage(width, 3, std::uint32_t(width));
        const std::vector<std::uint8_t> bmp = picture::EncodeBmp(image);
        const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
        EXPECT_EQ(bmp.size(), 54 + 3 * stride) << "width " << width;
        const picture::RgbImage back = picture::DecodeBmp(bmp);
        EXPECT_EQ(back.width, width);
        EXPECT_EQ(back.samples, image.samples) << "width " << width;
    }
}

// Builds BMP files the way other programs lay them out, independently of the reader.
struct BmpVariant {
    const char* name;
    std::uint32_t headerSize;  // 12, 40, 108 or 124
    int bits;
    std::uint32_t compression;  // 0 or 3 (bit fields)
    // BuildBmp packs 16 and 32-bit pixels by these masks even when compression is 0. They are then
    // not written to the file, so they must match the layout the reader assumes by itself.
    std::uint32_t masks[3];     // red, green, blue for bit fields
    // Must stay false with a 12-byte header: BuildBmp writes its height unsigned, so the file
    // could not tell the reader that the rows are reversed.
    bool topDown;
};

// Up to 8 bits per pixel the pixels come from `indices`, one per pixel row by row, and `image`
// gives just the size; above that they come from `image`. Palette entries are given as red, green,
// blue.
std::vector<std::uint8_t> BuildBmp(const BmpVariant& v, const picture::RgbImage& image,
                                   const std::vector<std::array<std::uint8_t, 3>>& palette,
                                   const std::vector<int>& indices) {
    const int w = image.width, h = image.height;
    // Rows are rounded up to whole 32-bit words. For 13 pixels: 1 bit gives 4 bytes, 4 bits give
    // 8, 24 bits give 40.
    const std::size_t stride = ((std::size_t(w) * std::size_t(v.bits) + 31) / 32) * 4;
    const bool core = v.headerSize == 12;
    const std::size_t entry = core ? 3 : 4;
    // A 40-byte header has no room for the masks, so they follow it as 12 extra bytes and push the
    // pixels back; the longer headers hold them inside.
    const std::size_t masksAfterHeader = (v.compression == 3 && v.headerSize == 40) ? 12 : 0;
    // The pixels start after the 14-byte file header, the header, loose masks and palette. With
    // 256 colours that is 14 + 40 + 1,024 = 1,078, or 14 + 12 + 768 = 794 with the short header.
    const std::size_t offset = 14 + v.headerSize + masksAfterHeader + palette.size() * entry;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    picture::AppendLe32(out, std::uint32_t(offset + stride * std::size_t(h)));
    picture::AppendLe32(out, 0);
    picture::AppendLe32(out, std::uint32_t(offset));
    picture::AppendLe32(out, v.headerSize);
    if (core) {
        picture::AppendLe16(out, std::uint16_t(w));
        picture::AppendLe16(out, std::uint16_t(h));
        picture::AppendLe16(out, 1);
        picture::AppendLe16(out, std::uint16_t(v.bits));
    } else {
        picture::AppendLe32(out, std::uint32_t(w));
        // The conversion to unsigned keeps the two's complement bits, so a height of -5 is stored
        // as the signed field a reader expects.
        picture::AppendLe32(out, std::uint32_t(v.topDown ? -h : h));
        picture::AppendLe16(out, 1);
        picture::AppendLe16(out, std::uint16_t(v.bits));
        picture::AppendLe32(out, v.compression);
        picture::AppendLe32(out, std::uint32_t(stride * std::size_t(h)));
        picture::AppendLe32(out, 2835);
        picture::AppendLe32(out, 2835);
        picture::AppendLe32(out, std::uint32_t(palette.size()));
        picture::AppendLe32(out, 0);
        // The masks start where the first 40 header bytes end, at file offset 54. Zeros then fill
        // the header to its stated size, up to offset 122 or 138; otherwise the pixel offset above
        // would be wrong.
        if (v.headerSize > 40) {
            for (std::uint32_t mask : v.masks) picture::AppendLe32(out, mask);
            while (out.size() < 14 + v.headerSize) out.push_back(0);
        } else if (masksAfterHeader) {
            for (std::uint32_t mask : v.masks) picture::AppendLe32(out, mask);
        }
    }
    for (const auto& c : palette) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        if (!core) out.push_back(0);
    }
    for (int row = 0; row < h; ++row) {
        const int y = v.topDown ? row : h - 1 - row;
        std::vector<std::uint8_t> line(stride, 0);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = image.at(x, y);
            if (v.bits <= 8) {
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 is
                // shifted by 4 and x = 1 by 0; at 1 bit, x = 10 lands in byte 1 shifted by 5. An
                // index must fit in `bits`, or it spills over its neighbours.
                const int bit = x * v.bits;
                line[std::size_t(bit / 8)] |=
                    std::uint8_t(indices[std::size_t(y * w + x)] << (8 - v.bits - bit % 8));
            } else if (v.bits == 24) {
                line[std::size_t(3 * x)] = p[2];
                line[std::size_t(3 * x + 1)] = p[1];
                line[std::size_t(3 * x + 2)] = p[0];
            } else {
                // Pack each 8-bit channel into its mask, keeping the mask's top bits.
                std::uint32_t pixel = 0;
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t mask = v.masks[c];
                    // Each mask must be one unbroken, non-zero run of at most 8 bits: counting the
                    // trailing zeros of 0 is undefined, and a wider mask makes the shift below
                    // negative. Green 0x07E0 has shift 5 and width 6, so 255 becomes 63 << 5 =
                    // 0x07E0.
                    const int shift = __builtin_ctz(mask);
                    const int width = __builtin_popcount(mask);
                    pixel |= (std::uint32_t(p[c]) >> (8 - width)) << shift;
                }
                for (int b = 0; b < v.bits / 8; ++b)
                    line[std::size_t(x * v.bits / 8 + b)] = std::uint8_t(pixel >> (8 * b));
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// Stands in the namespace of BmpVariant because gtest finds it by argument-dependent lookup.
void PrintTo(const BmpVariant& variant, std::ostream* os) { *os << variant.name; }

class BmpReaderVariants : public ::testing::TestWithParam<BmpVariant> {};

TEST_P(BmpReaderVariants, DecodesEveryPixel) {
    const BmpVariant& v = GetParam();
    const int w = 13, h = 5;  // odd width, so every depth needs row padding
    picture::RgbImage expected(w, h);
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<int> indices;
    if (v.bits <= 8) {
        const int colours = 1 << v.bits;
        // The values wrap at 256, and since 37 is odd no two of up to 256 entries share a red
        // value. A wrongly unpacked index therefore gives a wrong colour.
        for (int i = 0; i < colours; ++i)
            palette.push_back(
                {std::uint8_t(i * 37), std::uint8_t(255 - i * 11), std::uint8_t(i * 5)});
        for (int i = 0; i < w * h; ++i) {
            // The remainder keeps the index within the depth, as the packing needs. Pixel 14 gives
            // 98 + 1 = 99, which is index 3 of 16 or 1 of 2.
            const int index = (i * 7 + i / w) % colours;
            indices.push_back(index);
            std::copy(palette[std::size_t(index)].begin(), palette[std::size_t(index)].end(),
                      expected.samples.begin() + 3 * i);
        }
    } else {
        // At 24 and 32 bits each channel keeps its full 8 bits, so the noise must come back
        // unchanged.
        expected = NoiseImage(w, h, 99);
        if (v.bits == 16) {
            // Keep only what the 16-bit masks hold, widened back to 8 bits as the reader does.
            for (std::size_t i = 0; i < expected.samples.size(); ++i) {
                // Samples run red, green, blue, so i % 3 picks the mask. With 5 bits, 200 keeps 25
                // and widens to (25 * 255 + 15) / 31 = 206. BuildBmp cuts 206 back to 25, so
                // packing the widened picture loses nothing more.
                const std::uint32_t mask = v.masks[i % 3];
                const int width = __builtin_popcount(mask);
                const unsigned top = expected.samples[i] >> (8 - width);
                const unsigned max = (1u << width) - 1;
                expected.samples[i] = std::uint8_t((top * 255 + max / 2) / max);
            }
        }
    }
    const picture::RgbImage decoded = picture::DecodeBmp(BuildBmp(v, expected, palette, indices));
    ASSERT_EQ(decoded.width, w);
    ASSERT_EQ(decoded.height, h);
    EXPECT_EQ(decoded.samples, expected.samples);
}

// The variant names become the test names, so they must be unique and hold nothing but letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpReaderVariants,
    ::testing::Values(
        BmpVariant{"rgb24_bottom_up", 40, 24, 0, {}, false},
        BmpVariant{"rgb24_top_down", 40, 24, 0, {}, true},
        BmpVariant{"rgb32_bottom_up", 40, 32, 0, {0xFF0000, 0xFF00, 0xFF}, false},
        BmpVariant{"rgb32_top_down", 40, 32, 0, {0xFF0000, 0xFF00, 0xFF}, true},
        BmpVariant{"bitfields32_rgba_order", 40, 32, 3, {0xFF, 0xFF00, 0xFF0000}, false},
        BmpVariant{"bitfields32_in_v5_header", 124, 32, 3, {0xFF000000, 0xFF0000, 0xFF00}, true},
        BmpVariant{"rgb16_555", 40, 16, 0, {0x7C00, 0x03E0, 0x001F}, false},
        BmpVariant{"bitfields16_565", 40, 16, 3, {0xF800, 0x07E0, 0x001F}, false},
        BmpVariant{"bitfields16_565_v4_header", 108, 16, 3, {0xF800, 0x07E0, 0x001F}, true},
        BmpVariant{"palette8", 40, 8, 0, {}, false},
        BmpVariant{"palette8_top_down", 40, 8, 0, {}, true},
        BmpVariant{"palette4", 40, 4, 0, {}, false}, BmpVariant{"palette1", 40, 1, 0, {}, false},
        BmpVariant{"core_header_24", 12, 24, 0, {}, false},
        BmpVariant{"core_header_palette8", 12, 8, 0, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case damages one thing in a valid file of 54 + 4 * 12 = 102 bytes. The exact message is
// compared, so a file refused for another reason fails too.
TEST(BmpReader, RefusesWhatItCannotShow) {
    const picture::RgbImage image = NoiseImage(4, 4, 1);
    const std::vector<std::uint8_t> good = picture::EncodeBmp(image);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"header cut short", {good.begin(), good.begin() + 20}, "truncated BMP header"});
    auto rle = good;
    // The low byte of the compression field; bytes 28, 18 and 14 below likewise open the depth,
    // width and header size fields.
    rle[30] = 1;
    cases.push_back({"run-length compressed", rle, "unsupported BMP compression RLE8"});
    auto depth = good;
    depth[28] = 2;
    cases.push_back({"2 bits per pixel", depth, "unsupported BMP depth of 2 bits per pixel"});
    // Thirteen bytes are one whole 12-byte row and one byte of the row before it. Rows of 4 pixels
    // have no padding, so real pixels are missing.
    cases.push_back(
        {"pixels cut short", {good.begin(), good.end() - 13}, "truncated BMP pixel data"});
    auto empty = good;
    empty[18] = empty[19] = 0;
    cases.push_back({"zero width", empty, "image has no pixels (0 x 4)"});
    auto header = good;
    header[14] = 20;
    cases.push_back({"unknown header size", header, "unsupported BMP header of 20 bytes"});
    for (const Case& c : cases) {
        try {
            picture::DecodeBmp(c.bytes);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const picture::ImageError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
        }
    }
}

TEST(BmpReader, KeepsTheLastRowWithoutItsPadding) {
    const picture::RgbImage image = NoiseImage(3, 2, 5);  // 9 bytes of pixels, 3 of padding per row
    std::vector<std::uint8_t> bmp = picture::EncodeBmp(image);
    // The file shrinks from 78 to 75 bytes. Rows are stored bottom-up, so the one that loses its
    // padding is the top row of the picture, and its 9 pixel bytes are all still there.
    bmp.resize(bmp.size() - 3);
    EXPECT_EQ(picture::DecodeBmp(bmp).samples, image.samples);
}

}  // namespace
}  // namespace plate::cli
