// Pictures, files and folders that the command line's tests make for themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/rgb_image.h"

namespace plate::cli::testing {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::string ReadText(const std::filesystem::path& path);

// Pseudo-random samples, the same for the same seed.
picture::RgbImage NoiseImage(int width, int height, std::uint32_t seed);
// Every pixel one colour.
picture::RgbImage SolidImage(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Each source pixel repeated factorX x factorY times.
picture::RgbImage Enlarged(const picture::RgbImage& image, int factorX, int factorY);
// Nearest-pixel resampling to any size (for making large test pictures of a scene).
picture::RgbImage Resampled(const picture::RgbImage& image, int width, int height);

// JPEG through libjpeg's encoder, 4:2:0, at the given quality; baseline or progressive, with
// Huffman or arithmetic coding.
std::vector<std::uint8_t> EncodeJpeg(const picture::RgbImage& image, int quality,
                                     bool progressive = false, bool arithmetic = false);
// A one-component (gray) JPEG of the image's red channel.
std::vector<std::uint8_t> EncodeGrayJpeg(const picture::RgbImage& image, int quality);
// The same, progressive, quality 75, with every AC coefficient band sent in its own scan and
// then refined bit by bit from bit `topBit` down: 1 + 63 (topBit + 1) scans, all valid.
std::vector<std::uint8_t> EncodeGrayJpegOfManyScans(const picture::RgbImage& image, int topBit,
                                                    bool arithmetic = false);
// A sequential (not progressive) JPEG whose three components each have a scan of their own, so
// that the decoder has to hold every coefficient until the last scan.
std::vector<std::uint8_t> EncodeJpegOfSeparateScans(const picture::RgbImage& image,
                                                    bool arithmetic);
// A four-component JPEG from CMYK samples, stored the way Adobe's programs store them
// (inverted, with the Adobe marker).
std::vector<std::uint8_t> EncodeCmykJpeg(int width, int height,
                                         const std::vector<std::uint8_t>& invertedCmyk);

// PNG through libpng with any colour type and depth; `samples` are row-major, in the layout
// libpng expects for that type and depth (16-bit samples big-endian). `palette` is RGB triples.
struct PngLayout {
    int width = 0, height = 0;
    int colorType = 0;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> samples;
    std::vector<std::uint8_t> palette;
    std::vector<std::uint8_t> transparency;  // tRNS entries for a palette
};
std::vector<std::uint8_t> EncodePngLayout(const PngLayout& layout);

}  // namespace plate::cli::testing
