// What a small picture file can make the reader hold, counted by the reader itself: the buffers
// of the sink the rows go into (the frame's scaler, or a whole picture) and what the decoder and
// its codec library took besides. Pictures of one or a few rows and 1-bit pictures are where a
// few kilobytes of file once claimed hundreds of megabytes.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/frame_scaler.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "picture/row_scaler.h"
#include "picture/row_sink.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;

void PutLe(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// A 1-bit BMP, black and white, bottom-up; `bits` gives each row's packed bytes (padded here).
std::vector<std::uint8_t> OneBitBmp(int width, int height, std::uint32_t seed) {
    const std::size_t stride = (std::size_t(width) + 31) / 32 * 4;
    const std::size_t offset = 14 + 40 + 8;
    std::vector<std::uint8_t> bytes(offset + stride * std::size_t(height), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLe(bytes, 2, std::uint32_t(bytes.size()), 4);
    PutLe(bytes, 10, std::uint32_t(offset), 4);
    PutLe(bytes, 14, 40, 4);
    PutLe(bytes, 18, std::uint32_t(width), 4);
    PutLe(bytes, 22, std::uint32_t(height), 4);
    PutLe(bytes, 26, 1, 2);         // planes
    PutLe(bytes, 28, 1, 2);         // bits per pixel
    PutLe(bytes, 46, 2, 4);         // colours in the table
    PutLe(bytes, 58, 0xFFFFFF, 4);  // entry 1 white, entry 0 black
    std::uint32_t state = seed;
    for (std::size_t i = offset; i < bytes.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = std::uint8_t(state >> 24);
    }
    return bytes;
}

// A picture whose samples take only four values: compressible, but not beyond deflate's ratio.
std::vector<std::uint8_t> CoarsePng(int width, int height) {
    picture::RgbImage image = NoiseImage(width, height, 5);
    for (std::uint8_t& sample : image.samples) sample = std::uint8_t(sample & 0xC0);
    return EncodePngLayout(
        {width, height, PNG_COLOR_TYPE_RGB, 8, false, std::move(image.samples), {}, {}});
}

// A 1-bit picture of one colour: a few kilobytes of deflate for millions of pixels. As a palette
// picture with its first entry transparent when `transparent`.
std::vector<std::uint8_t> PlainOneBitPng(int width, int height, bool interlaced, bool transparent) {
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    std::vector<std::uint8_t> packed(rowBytes * std::size_t(height), 0);
    if (transparent)
        return EncodePngLayout({width,
                                height,
                                PNG_COLOR_TYPE_PALETTE,
                                1,
                                interlaced,
                                std::move(packed),
                                {0, 0, 0, 255, 255, 255},
                                {0}});
    return EncodePngLayout(
        {width, height, PNG_COLOR_TYPE_GRAY, 1, interlaced, std::move(packed), {}, {}});
}

// 1-bit noise: nothing to compress, the file as large as the packed pixels.
std::vector<std::uint8_t> NoisyOneBitPng(int width, int height) {
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    picture::RgbImage noise = NoiseImage(int(rowBytes), height, 9);
    std::vector<std::uint8_t> packed(rowBytes * std::size_t(height));
    for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = noise.samples[3 * i];
    return EncodePngLayout(
        {width, height, PNG_COLOR_TYPE_GRAY, 1, false, std::move(packed), {}, {}});
}

// The most the decoder and the sink held at once, by their own counts, and the error, if any.
struct Decoding {
    std::size_t peakBytes = 0;
    std::string error;
};

Decoding DecodeInto(const std::vector<std::uint8_t>& bytes, picture::RowSink& sink) {
    Decoding result;
    try {
        picture::DecodeImageRows(bytes, true, sink);
    } catch (const picture::ImageError& error) {
        result.error = error.what();
    }
    result.peakBytes = sink.decoderMemory.peak() + sink.heldBytes();
    return result;
}

constexpr std::size_t MB = std::size_t{1} << 20;

TEST(PictureMemory, SmallFilesClaimLittleMemory) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;  // null: decoded
    };
    const Case cases[] = {
        // One row as wide as a picture may be: every frame row is made from it.
        {"png_one_row", CoarsePng(65535, 1), nullptr},
        {"bmp_one_row", OneBitBmp(65535, 1, 1), nullptr},
        // A few rows: each frame row still from one or two of them.
        {"bmp_few_rows", OneBitBmp(65535, 7, 2), nullptr},
        {"png_few_rows", CoarsePng(30000, 3), nullptr},
        // 1-bit pictures decode to 24 times their packed bits; only noise is that large in a file.
        {"png_one_bit_noise", NoisyOneBitPng(800, 800), nullptr},
        {"png_one_bit_plain", PlainOneBitPng(11585, 11585, false, false),
         "damaged PNG file: too short for 11585 x 11585 pixels"},
        {"png_one_bit_interlaced_transparent", PlainOneBitPng(11585, 11585, true, true),
         "damaged PNG file: too short for 11585 x 11585 pixels"},
        {"png_one_bit_plain_small", PlainOneBitPng(4000, 3000, false, false),
         "damaged PNG file: too short for 4000 x 3000 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 100u << 10) << "not a small file";
        ColorFrame frame;
        picture::RowScaler scaler;
        scaler.target(frame);
        const Decoding scaled = DecodeInto(c.bytes, scaler);
        picture::ImageSink whole;
        const Decoding decoded = DecodeInto(c.bytes, whole);
        if (c.error) {
            EXPECT_EQ(scaled.error, c.error);
            EXPECT_EQ(decoded.error, c.error);
            // Refused before any pixel's memory is taken.
            EXPECT_LT(scaled.peakBytes, 1 * MB) << scaled.peakBytes;
            EXPECT_LT(decoded.peakBytes, 1 * MB) << decoded.peakBytes;
            continue;
        }
        ASSERT_EQ(scaled.error, "");
        ASSERT_EQ(decoded.error, "");
        scaler.finish();
        // Into the frame a few megabytes at most, whatever the width; the frame the same, bit for
        // bit, as that of the whole picture.
        EXPECT_LT(scaled.peakBytes, 20 * MB) << scaled.peakBytes;
        EXPECT_TRUE(frame == picture::ScaleToFrame(whole.takeDecoded()));
        std::cout << c.name << ": " << c.bytes.size() << " bytes of file, " << scaled.peakBytes
                  << " bytes held into the frame, " << decoded.peakBytes << " whole\n";
    }
}

}  // namespace
}  // namespace plate::cli
