/*
 * Gives the command-line tests temporary directories, file access, generated pictures and encoded
 * JPEG and PNG data. Pictures are made or resampled in memory as RGB samples. The JPEG encoders
 * differ only in the samples and scan script they prepare; all of them go through Compress, which
 * runs libjpeg into a memory buffer. The PNG encoder takes already packed rows, so that a test
 * controls bit depth, colour type, palette and interlacing.
 */
#include "test_support.h"

#include <png.h>

// clang-format off
#include <cstddef>  // jpeglib.h needs size_t and FILE declared before it
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace plate::cli::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plate-cli-XXXXXX").string();
    // mkdtemp creates the directory and replaces the X's in place, so the path is known only after
    // the call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A directory without write permission for its owner cannot be emptied, so a test that took
    // the permission away would leave it behind. The error codes keep both calls from throwing out
    // of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    // Stream buffer iterators hand over every byte, whitespace included.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadText(const std::filesystem::path& path) {
    const auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

picture::RgbImage NoiseImage(int width, int height, std::uint32_t seed) {
    picture::RgbImage image(width, height);
    // The standard fixes the sequence of mt19937, so a seed gives the same picture on every
    // platform.
    std::mt19937 random(seed);
    for (auto& sample : image.samples) sample = static_cast<std::uint8_t>(random() & 0xFF);
    return image;
}

picture::RgbImage SolidImage(int width, int height, std::uint8_t r, std::uint8_t g,
                             std::uint8_t b) {
    picture::RgbImage image(width, height);
    for (std::size_t i = 0; i < image.samples.size(); i += 3) {
        image.samples[i] = r;
        image.samples[i + 1] = g;
        image.samples[i + 2] = b;
    }
    return image;
}

// With whole factors each pixel becomes a block of factorX x factorY equal pixels, as x * width /
// (width * factorX) is x / factorX.
picture::RgbImage Enlarged(const picture::RgbImage& image, int factorX, int factorY) {
    return Resampled(image, image.width * factorX, image.height * factorY);
}

picture::RgbImage Resampled(const picture::RgbImage& image, int width, int height) {
    picture::RgbImage out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Takes the nearest source pixel at or before the scaled position: from 2 to 5
            // columns, x = 0..4 reads 0, 0, 0, 1, 1. The result stays below the source size, and
            // the 64-bit product cannot overflow as an int might.
            const std::uint8_t* p = image.at(int(std::int64_t{x} * image.width / width),
                                             int(std::int64_t{y} * image.height / height));
            std::copy(p, p + 3, out.at(x, y));
        }
    return out;
}

namespace {

// `scans`, when given, is the scan script (a progressive one instead of libjpeg's own).
std::vector<std::uint8_t> Compress(int width, int height, int components, J_COLOR_SPACE space,
                                   const std::uint8_t* samples, int quality,
                                   bool progressive = false, bool arithmetic = false,
                                   const std::vector<jpeg_scan_info>* scans = nullptr) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // Set before the compressor is created, as creating it can already report an error. The
    // standard handler prints the message and ends the process, so there is no failure to return.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates one itself and replaces it as the data grows.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    // Needs the input colour space set above, from which it picks the stored one: RGB input is
    // stored as YCbCr. It also resets the scan script and the coding, so the settings below must
    // come after it.
    jpeg_set_defaults(&info);
    // Stores the four channels as they are, without a conversion to YCCK.
    if (space == JCS_CMYK) jpeg_set_colorspace(&info, JCS_CMYK);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    if (scans) {
        // Only the pointer is kept, so the caller's vector must live until compression ends.
        info.scan_info = scans->data();
        info.num_scans = int(scans->size());
    }
    info.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = std::size_t(width) * std::size_t(components);
    while (info.next_scanline < info.image_height) {
        // libjpeg declares its rows as writable but only reads them here. The call advances
        // next_scanline, which ends the loop.
        JSAMPROW row = const_cast<std::uint8_t*>(samples + rowBytes * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The pointer and the size are final only after jpeg_finish_compress has flushed the last
    // bytes.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    // Destroying the compressor does not free the output buffer, which belongs to the caller.
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return bytes;
}

// libpng calls this many times with pieces of the file, so each piece is appended.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const picture::RgbImage& image, int quality, bool progressive,
                                     bool arithmetic) {
    return Compress(image.width, image.height, 3, JCS_RGB, image.samples.data(), quality,
                    progressive, arithmetic);
}

namespace {
// The gray pictures carry the red samples only; green and blue have no effect on them.
std::vector<std::uint8_t> RedChannel(const picture::RgbImage& image) {
    std::vector<std::uint8_t> gray(std::size_t(image.width) * std::size_t(image.height));
    for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = image.samples[3 * i];
    return gray;
}
}  // namespace

std::vector<std::uint8_t> EncodeGrayJpeg(const picture::RgbImage& image, int quality) {
    // The temporary vector lives until the end of the full expression, so its data stays valid
    // throughout Compress.
    return Compress(image.width, image.height, 1, JCS_GRAYSCALE, RedChannel(image).data(), quality);
}

// Builds a progressive script with a scan for DC and, for each of the 63 AC coefficients, a first
// scan without its lowest topBit bits and one more scan for each of those bits. That makes 1 + 63
// * (1 + topBit) scans: 64 for topBit 0, 190 for 2.
std::vector<std::uint8_t> EncodeGrayJpegOfManyScans(const picture::RgbImage& image, int topBit,
                                                    bool arithmetic) {
    std::vector<jpeg_scan_info> scans;
    scans.push_back({1, {0}, 0, 0, 0, 0});  // DC
    for (int band = 1; band < 64; ++band) {
        scans.push_back({1, {0}, band, band, 0, topBit});
        // Each refinement names the previous bit position and the new one: topBit 2 gives 2 to 1,
        // then 1 to 0.
        for (int bit = topBit; bit > 0; --bit) scans.push_back({1, {0}, band, band, bit, bit - 1});
    }
    return Compress(image.width, image.height, 1, JCS_GRAYSCALE, RedChannel(image).data(), 75,
                    false, arithmetic, &scans);
}

std::vector<std::uint8_t> EncodeJpegOfSeparateScans(const picture::RgbImage& image,
                                                    bool arithmetic) {
    // One scan for each component, with all 64 coefficients at full precision: a sequential file
    // whose components are not interleaved.
    const std::vector<jpeg_scan_info> scans = {
        {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    return Compress(image.width, image.height, 3, JCS_RGB, image.samples.data(), 80, false,
                    arithmetic, &scans);
}

std::vector<std::uint8_t> EncodeCmykJpeg(int width, int height,
                                         const std::vector<std::uint8_t>& invertedCmyk) {
    // Expects width * height * 4 bytes, already inverted by the caller; nothing is converted here.
    return Compress(width, height, 4, JCS_CMYK, invertedCmyk.data(), 100);
}

std::vector<std::uint8_t> EncodePngLayout(const PngLayout& layout) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this must stand before the calls that
    // write.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("test PNG encoding failed");
    }
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth,
                 layout.colorType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // The palette is a flat list of red, green and blue; an incomplete last triple is ignored.
    for (std::size_t i = 0; i + 2 < layout.palette.size(); i += 3)
        palette.push_back({layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // One alpha byte for each palette entry, from the first on; entries beyond the list stay
    // opaque. Like the palette, it has to be set before png_write_info writes the header chunks.
    if (!layout.transparency.empty())
        png_set_tRNS(png, info, layout.transparency.data(), int(layout.transparency.size()),
                     nullptr);
    png_write_info(png, info);
    // Derived from the data and not from the width, so rows of less than 8 bits a sample work: 5
    // pixels of 4 bits take 3 bytes. The height must be at least 1 and all rows equally long.
    const std::size_t rowBytes = layout.samples.size() / std::size_t(layout.height);
    std::vector<png_bytep> rows(std::size_t(layout.height));
    for (int y = 0; y < layout.height; ++y)
        rows[std::size_t(y)] =
            const_cast<png_bytep>(layout.samples.data() + rowBytes * std::size_t(y));
    // Takes all rows at once because an interlaced picture is written in seven passes over them.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace plate::cli::testing
