// Hostile, damaged and oversized pictures: each is refused with a message or decoded whole,
// never a crash, and a file that merely claims a giant size costs no giant allocation.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>

#include "cli_run.h"
#include "picture/bmp_writer.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "picture/png_codec.h"
#include "sample/sample_scene.h"
#include "test_support.h"

namespace plate::cli {
namespace {

using namespace plate::cli::testing;
namespace fs = std::filesystem;

void PutBe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}
void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// A PNG whose header claims width x height, followed by the few pixels of a small picture.
std::vector<std::uint8_t> PngClaiming(int colorType, bool interlaced, std::uint32_t width,
                                      std::uint32_t height) {
    const int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    PngLayout layout{
        8, 8, colorType, 8, interlaced, std::vector<std::uint8_t>(8 * 8 * channels, 7), {}, {}};
    std::vector<std::uint8_t> bytes = EncodePngLayout(layout);
    PutBe32(bytes, 16, width);
    PutBe32(bytes, 20, height);
    PutBe32(bytes, 29, std::uint32_t(crc32(0, bytes.data() + 12, 17)));
    return bytes;
}

// The JPEG file `bytes` with its frame header claiming width x height, cut a few bytes after its
// first scan header: what a hostile file of a few hundred bytes looks like.
std::vector<std::uint8_t> ClaimingSize(std::vector<std::uint8_t> bytes, std::uint16_t width,
                                       std::uint16_t height) {
    std::size_t at = 2;
    while (at + 4 < bytes.size()) {
        const std::uint8_t marker = bytes[at + 1];
        const std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (marker == 0xC0 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA) {
            bytes[at + 5] = std::uint8_t(height >> 8);
            bytes[at + 6] = std::uint8_t(height);
            bytes[at + 7] = std::uint8_t(width >> 8);
            bytes[at + 8] = std::uint8_t(width);
        }
        if (marker == 0xDA) {
            bytes.resize(at + 2 + length + 40);
            return bytes;
        }
        at += 2 + length;
    }
    throw std::runtime_error("no scan in the test JPEG");
}

std::vector<std::uint8_t> JpegClaiming(bool progressive, std::uint16_t width, std::uint16_t height,
                                       bool arithmetic = false) {
    return ClaimingSize(EncodeJpeg(NoiseImage(64, 48, 3), 80, progressive, arithmetic), width,
                        height);
}

// The bytes with `count` zero bytes after them.
std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> bytes, std::size_t count) {
    bytes.resize(bytes.size() + count, 0);
    return bytes;
}

// A PNG of a few dozen bytes: its header, then a chunk of the given type whose length field
// claims `length` bytes, of which the file holds three.
std::vector<std::uint8_t> PngWithLyingChunk(const char* type, std::uint32_t length) {
    std::vector<std::uint8_t> bytes = picture::EncodePng(NoiseImage(4, 4, 1));
    bytes.resize(33 + 4);  // the signature, the header chunk and the length field
    PutBe32(bytes, 33, length);
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), {'a', 0, 'b'});
    return bytes;
}

// A BMP header claiming width x height at the given depth, without its pixels.
std::vector<std::uint8_t> BmpClaiming(std::int32_t width, std::int32_t height, int bits) {
    std::vector<std::uint8_t> bytes = picture::EncodeBmp(NoiseImage(4, 4, 2));
    bytes.resize(54);
    PutLe32(bytes, 18, std::uint32_t(width));
    PutLe32(bytes, 22, std::uint32_t(height));
    bytes[28] = std::uint8_t(bits);
    if (bits <= 8) bytes.insert(bytes.end(), std::size_t(4) << bits, 0x40);  // the colour table
    return bytes;
}

// A memory figure of this process from /proc/self/status, in kilobytes.
long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// How far this process's resident memory rose above its level before `work`, in kilobytes; -1
// where the system does not let a process reset its high-water mark. Resident memory, not
// allocated bytes: memory reserved but never written costs nothing and is allowed.
long PeakGrowthKilobytes(const std::function<void()>& work) {
    const long before = StatusKilobytes("VmRSS");
    {
        std::ofstream reset("/proc/self/clear_refs");
        if (!(reset << "5" << std::flush)) return -1;  // 5: high-water mark := current size
    }
    work();
    return StatusKilobytes("VmHWM") - before;
}

TEST(HostileFiles, ClaimedSizesCostNothingUntilThePixelsArrive) {
    // Each file is a few hundred bytes; decoding any of them whole would take 300 MB or more.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;  // what the error message on standard error starts with
    };
    const Case cases[] = {
        {"png_rgb", PngClaiming(PNG_COLOR_TYPE_RGB, false, 11585, 11585), "damaged PNG file: "},
        {"png_rgba", PngClaiming(PNG_COLOR_TYPE_RGB_ALPHA, false, 11585, 11585),
         "damaged PNG file: "},
        {"png_rgb_interlaced", PngClaiming(PNG_COLOR_TYPE_RGB, true, 11585, 11585),
         "damaged PNG file: "},
        {"png_rgba_interlaced", PngClaiming(PNG_COLOR_TYPE_RGB_ALPHA, true, 11585, 11585),
         "damaged PNG file: "},
        {"png_too_wide", PngClaiming(PNG_COLOR_TYPE_RGB, false, 70000, 10),
         "image too large (70000 x 10)"},
        {"jpeg_baseline", JpegClaiming(false, 11000, 11000),
         "damaged JPEG file: too short for 11000 x 11000 pixels"},
        {"jpeg_progressive", JpegClaiming(true, 11000, 11000),
         "damaged JPEG file: too short for 11000 x 11000 pixels"},
        // Arithmetic coding has a lower floor of bytes per block.
        {"jpeg_arithmetic_progressive", JpegClaiming(true, 11000, 11000, true),
         "damaged JPEG file: too short for 11000 x 11000 pixels"},
        {"jpeg_arithmetic", JpegClaiming(false, 11000, 11000, true),
         "damaged JPEG file: too short for 11000 x 11000 pixels"},
        // Above that floor, the coefficients' memory is bounded.
        {"jpeg_arithmetic_progressive_long",
         Padded(JpegClaiming(true, 11000, 11000, true), 64 << 10),
         "damaged JPEG file: arithmetic-coded picture too large (over 128 MB of "
         "coefficients)"},
        // Sequential, but each component in a scan of its own: every coefficient is kept.
        {"jpeg_separate_scans",
         ClaimingSize(EncodeJpegOfSeparateScans(NoiseImage(64, 48, 3), false), 11000, 11000),
         "damaged JPEG file: too short for 11000 x 11000 pixels"},
        {"jpeg_arithmetic_separate_scans",
         Padded(ClaimingSize(EncodeJpegOfSeparateScans(NoiseImage(64, 48, 3), true), 11000, 11000),
                64 << 10),
         "damaged JPEG file: arithmetic-coded picture too large (over 128 MB of coefficients)"},
        // 44 bytes whose text or palette-list chunk claims 2 GiB.
        // Refused before libpng reads the chunk, which would allocate what it claims first.
        {"png_text_chunk", PngWithLyingChunk("tEXt", 0x7FFFFFFF),
         "damaged PNG file: file is truncated (chunk tEXt claims 2147483647 bytes, 3 are left)"},
        {"png_compressed_text_chunk", PngWithLyingChunk("zTXt", 0x7FFFFFF0),
         "damaged PNG file: file is truncated (chunk zTXt claims 2147483632 bytes, 3 are left)"},
        {"png_international_text_chunk", PngWithLyingChunk("iTXt", 0x7FFFFFF0),
         "damaged PNG file: file is truncated (chunk iTXt claims 2147483632 bytes, 3 are left)"},
        {"png_palette_list_chunk", PngWithLyingChunk("sPLT", 0x7FFFFFF0),
         "damaged PNG file: file is truncated (chunk sPLT claims 2147483632 bytes, 3 are left)"},
        {"bmp_24", BmpClaiming(11585, 11585, 24), "truncated BMP pixel data"},
        {"bmp_top_down", BmpClaiming(11585, -11585, 24), "truncated BMP pixel data"},
        // Within the pixel limit, but its scaling plan alone would need gigabytes.
        {"bmp_one_row", BmpClaiming(1 << 27, 1, 1), "image too large (134217728 x 1)"},
        {"bmp_most_negative_height", BmpClaiming(16, INT32_MIN, 24),
         "image too large (16 x 2147483648)"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string picture = (dir / (std::string(c.name) + ".img")).string();
        WriteBytes(picture, c.bytes);
        Outcome run;
        const long growth = PeakGrowthKilobytes([&] { run = RunCli({"--jobs=1", picture}); });
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.err;
        EXPECT_EQ(run.err.rfind("plate-localize: " + picture + ": " + c.message, 0), 0u)
            << c.name << "\n"
            << run.err;
        if (growth < 0) {
            std::cout << "the peak memory cannot be measured here\n";
            continue;
        }
        // Decoding any of them whole takes 300 MB or more. The reserved, untouched memory costs
        // nothing, except that the address sanitizer maps shadow memory for an eighth of it.
        EXPECT_LT(growth, 100 * 1024) << c.name << ": " << growth << " kB";
    }
}

TEST(HostileFiles, EndlessAndHugeFilesAreRefusedUnread) {
    TempDir dir;
    // A sparse file: 1.1 GB long, no disk space taken, starting like a JPEG.
    const fs::path huge = dir / "huge.jpg";
    WriteBytes(huge, {0xFF, 0xD8, 0xFF, 0xE0});
    fs::resize_file(huge, std::uint64_t(1100) << 20);
    struct Case {
        fs::path path;
        std::string message;
    };
    std::vector<Case> cases = {{huge, "file too large (1153433600 bytes)"}};
    // Endless: refused as no regular file instead of being read until memory runs out.
    if (fs::exists("/dev/zero")) cases.push_back({"/dev/zero", "not a regular file"});
    for (const Case& c : cases) {
        Outcome run;
        const long growth = PeakGrowthKilobytes([&] { run = RunCli({c.path.string()}); });
        EXPECT_EQ(run.status, 1) << c.path;
        EXPECT_EQ(run.err, "plate-localize: " + c.path.string() + ": " + c.message + "\n");
        if (growth >= 0) {
            EXPECT_LT(growth, 32 * 1024) << c.path;
        }
    }
    // A stream whose size is not known in advance is cut off at the limit.
    if (fs::exists("/dev/zero")) {
        try {
            picture::ReadFileBytes("/dev/zero", 100000);
            ADD_FAILURE() << "read to the end of /dev/zero";
        } catch (const picture::ImageError& error) {
            EXPECT_STREQ(error.what(), "file too large (more than 100000 bytes)");
        }
    }
}

TEST(HostileFiles, ProgressiveFilesOfEndlessScansAreRefused) {
    const picture::RgbImage scene = Resampled(MakeSampleScene(), 96, 72);
    // 253 scans: far more than any encoder writes, still decoded.
    const picture::DecodedImage many =
        picture::DecodeImage(EncodeGrayJpegOfManyScans(scene, 3), false);
    EXPECT_TRUE(many.pixels.complete());
    // 505 scans.
    try {
        picture::DecodeImage(EncodeGrayJpegOfManyScans(scene, 7), false);
        ADD_FAILURE() << "505 scans decoded";
    } catch (const picture::ImageError& error) {
        EXPECT_STREQ(error.what(), "damaged JPEG file: more than 500 scans");
    }
}

TEST(HostileFiles, EndlessWorkAndCutFilesAreRefused) {
    // A solid picture: every refinement scan is empty, a few bytes of file each.
    const picture::RgbImage plain = SolidImage(1024, 640, 90, 90, 90);
    std::vector<std::uint8_t> cut = EncodeJpeg(NoiseImage(64, 48, 6), 90);
    cut.resize(cut.size() * 2 / 3);
    std::vector<std::uint8_t> cutProgressive = EncodeJpeg(NoiseImage(64, 48, 6), 90, true);
    cutProgressive.resize(cutProgressive.size() * 2 / 3);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        // 442 scans, within the scan count, but passing over the picture 442 times.
        {"arithmetic_empty_refinements", EncodeGrayJpegOfManyScans(plain, 6, true),
         "damaged JPEG file: its scans pass over the picture more than 20 times"},
        {"huffman_empty_refinements", EncodeGrayJpegOfManyScans(plain, 6, false),
         "damaged JPEG file: its scans pass over the picture more than 20 times"},
        // Cut short, then closed with an end marker of its own so that the file looks whole.
        {"cut_and_closed",
         [&] {
             auto bytes = cut;
             bytes.insert(bytes.end(), {0xFF, 0xD9});
             return bytes;
         }(),
         "damaged JPEG file: Corrupt JPEG data: premature end of data segment"},
        {"cut_and_closed_progressive",
         [&] {
             auto bytes = cutProgressive;
             bytes.insert(bytes.end(), {0xFF, 0xD9});
             return bytes;
         }(),
         "damaged JPEG file: Corrupt JPEG data: premature end of data segment"},
        {"cut", cut, "damaged JPEG file: Premature end of JPEG file"},
    };
    for (const Case& c : cases) {
        try {
            picture::DecodeImage(c.bytes, false);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const picture::ImageError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
        }
    }
}

TEST(HostileFiles, PicturesThatAreNoRegularFilesAreErrorLines) {
    TempDir dir;
    const fs::path good = dir / "good.png";
    WriteBytes(good, picture::EncodePng(MakeSampleScene()));
    // Nothing ever writes into the FIFO: opening it to read would wait forever.
    const fs::path fifo = dir / "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> arguments = {"--jobs=1", fifo.string(), good.string()};
    if (fs::exists("/dev/null")) arguments.push_back("/dev/null");
    const Outcome run = RunCli(arguments);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), arguments.size() - 1);
    EXPECT_EQ(Field(run.lines[0], "error"), "\"not a regular file\"");
    EXPECT_EQ(Field(run.lines[1], "stopped_in"), "\"completed\"");
    EXPECT_NE(run.err.find("plate-localize: " + fifo.string() + ": not a regular file\n"),
              std::string::npos);
    if (arguments.size() == 4) {
        EXPECT_EQ(Field(run.lines[2], "error"), "\"not a regular file\"");
    }
}

TEST(HostileFiles, SizeLimits) {
    struct Case {
        std::int64_t width, height;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {1, 1, nullptr},
        {65535, 2048, nullptr},
        {11585, 11585, nullptr},  // 134,212,225 pixels, just below 2^27
        {11586, 11586, "image too large (11586 x 11586)"},
        {65536, 1, "image too large (65536 x 1)"},
        {1, 65536, "image too large (1 x 65536)"},
        {0, 5, "image has no pixels (0 x 5)"},
        {5, -1, "image has no pixels (5 x -1)"},
    };
    for (const Case& c : cases) {
        try {
            picture::CheckImageSize(c.width, c.height);
            EXPECT_EQ(c.error, nullptr) << c.width << " x " << c.height << " accepted";
        } catch (const picture::ImageError& error) {
            ASSERT_NE(c.error, nullptr) << c.width << " x " << c.height << ": " << error.what();
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST(HostileFiles, WellCompressedLargePicturesAreNotTakenForHostileOnes) {
    // One colour compresses to almost nothing: the least data a real JPEG of this size holds.
    const picture::RgbImage plain = SolidImage(2048, 1536, 90, 120, 150);
    const struct {
        const char* name;
        bool progressive, arithmetic;
    } kinds[] = {{"baseline", false, false},
                 {"progressive", true, false},
                 {"arithmetic progressive", true, true}};
    for (const auto& kind : kinds) {
        const std::vector<std::uint8_t> bytes =
            EncodeJpeg(plain, 50, kind.progressive, kind.arithmetic);
        const picture::DecodedImage decoded = picture::DecodeImage(bytes, false);
        EXPECT_EQ(decoded.pixels.width, 2048) << kind.name;
        EXPECT_TRUE(decoded.pixels.complete()) << kind.name;
        EXPECT_NEAR(decoded.pixels.at(1000, 700)[2], 150, 3) << kind.name;  // lossy
        std::cout << kind.name << ": " << bytes.size() << " bytes for " << 2048 * 1536 / 64 * 3 / 2
                  << " blocks\n";
    }
}

// Every way of cutting a file short, and bytes changed at random: the picture is either refused
// with ImageError or decoded to exactly its claimed number of pixels.
TEST(HostileFiles, DamagedFilesAreRefusedOrDecodedWhole) {
    const picture::RgbImage small = Resampled(MakeSampleScene(), 40, 30);
    struct Seed {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < small.samples.size(); i += 3)
        rgba.insert(rgba.end(), {small.samples[i], small.samples[i + 1], small.samples[i + 2],
                                 std::uint8_t(i % 255)});
    const Seed seeds[] = {
        {"png", picture::EncodePng(small)},
        {"png_rgba_interlaced",
         EncodePngLayout({40, 30, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, rgba, {}, {}})},
        {"jpeg", EncodeJpeg(small, 85)},
        {"jpeg_progressive", EncodeJpeg(small, 85, true)},
        {"bmp", picture::EncodeBmp(small)},
    };
    std::mt19937 random(20240611);
    for (const Seed& seed : seeds) {
        std::vector<std::vector<std::uint8_t>> variants;
        for (std::size_t length = 0; length < seed.bytes.size();
             length += 1 + seed.bytes.size() / 97)
            variants.emplace_back(seed.bytes.begin(), seed.bytes.begin() + long(length));
        for (int i = 0; i < 300; ++i) {
            std::vector<std::uint8_t> bytes = seed.bytes;
            const int changes = 1 + int(random() % 4);
            for (int k = 0; k < changes; ++k)
                bytes[random() % bytes.size()] = std::uint8_t(random());
            variants.push_back(std::move(bytes));
        }
        int refused = 0, decoded = 0;
        for (const auto& bytes : variants) {
            try {
                const picture::DecodedImage image = picture::DecodeImage(bytes, true);
                ASSERT_TRUE(image.pixels.complete()) << seed.name;
                ASSERT_GT(image.pixels.width, 0);
                ++decoded;
            } catch (const picture::ImageError&) {
                ++refused;
            }
        }
        std::cout << seed.name << ": " << refused << " refused, " << decoded << " decoded\n";
        EXPECT_GT(refused, 50) << seed.name;  // every cut file among them
    }
}

}  // namespace
}  // namespace plate::cli
