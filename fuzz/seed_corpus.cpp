// Writes a fuzz target's seed corpus: small valid files of every kind the reader takes, and a
// few damaged ones, made by the project's own encoders so that no picture file is committed.
// Usage: plate-fuzz-seeds png|jpeg|bmp|parameter|finder|annotation FOLDER
#include <png.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "picture/bmp_writer.h"
#include "picture/byte_order.h"
#include "picture/png_codec.h"
#include "test_support.h"

namespace {

using namespace plate::cli::testing;
using Bytes = std::vector<std::uint8_t>;
namespace picture = plate::picture;

// Holds the target folder; each name must be unique within one target, since `add` joins it to the
// folder as it stands and a repeated name would land on the same path.
struct Seeds {
    std::filesystem::path folder;
    void add(const std::string& name, const Bytes& bytes) const {
        WriteBytes(folder / name, bytes);
    }
};

// Width x height, row-major samples of `channels` per pixel at 8 bits.
Bytes Pattern(int width, int height, int channels) {
    // The product is taken in `int` before it is widened, so this suits only small pictures.
    Bytes samples(std::size_t(width * height * channels));
    // The `i / 7` term keeps the bytes from repeating every 256: sample 0 is 0, while sample 256
    // is 9472 + 36, which leaves 36 in a byte.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(i * 37 + i / 7);
    return samples;
}

void PngSeeds(const Seeds& seeds) {
    const struct {
        const char* name;
        int colorType, depth, channels;
    } kinds[] = {
        {"gray1", PNG_COLOR_TYPE_GRAY, 1, 1},        {"gray4", PNG_COLOR_TYPE_GRAY, 4, 1},
        {"gray8", PNG_COLOR_TYPE_GRAY, 8, 1},        {"gray16", PNG_COLOR_TYPE_GRAY, 16, 1},
        {"graya8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2}, {"rgb8", PNG_COLOR_TYPE_RGB, 8, 3},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, 3},        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4},
        {"palette4", PNG_COLOR_TYPE_PALETTE, 4, 1}};
    for (const auto& kind : kinds)
        for (bool interlaced : {false, true}) {
            // 13 pixels at 1 or 4 bits don't fill their last byte, so the packed rows end in
            // unused bits.
            const int width = 13, height = 9;
            PngLayout layout{width, height, kind.colorType, kind.depth, interlaced, {}, {}, {}};
            // Rounded up to whole bytes: gray1 needs (13 + 7) / 8 = 2, rgb16 needs (13 * 3 * 16 +
            // 7) / 8 = 78. The samples are then generated as bytes, not pixels, which works for
            // every depth.
            const std::size_t rowBytes = (std::size_t(width) * kind.channels * kind.depth + 7) / 8;
            layout.samples = Pattern(int(rowBytes), height, 1);
            if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
                // Each byte packs two 4-bit pixels, indices 1 and 2. With the transparency list
                // below, they get alpha 128 and 255, so both partial and full opacity occur.
                layout.samples.assign(layout.samples.size(), 0x12);
                layout.palette = Pattern(16, 1, 3);
                layout.transparency = {0, 128, 255};
            }
            seeds.add(std::string(kind.name) + (interlaced ? "_interlaced" : "") + ".png",
                      EncodePngLayout(layout));
        }
    // A text chunk before the image data, and the same with a length that lies.
    Bytes text = picture::EncodePng(NoiseImage(7, 5, 3));
    // Big-endian length 5, the type, then the five data bytes (keyword "a", a zero separator,
    // "bcd") and four bytes in the CRC's place.
    const Bytes chunk = {0, 0, 0, 5, 't', 'E', 'X', 't', 'a', 0, 'b', 'c', 'd', 0, 0, 0, 0};
    // Offset 33 is the end of the 8-byte signature and the 25-byte IHDR chunk (length 4, type 4,
    // data 13, CRC 4), which must stay first.
    text.insert(text.begin() + 33, chunk.begin(), chunk.end());
    seeds.add("text.png", text);
    // Byte 33 is now the top byte of the text chunk's length, so 5 becomes 0x7F000005, far more
    // than the file holds.
    text[33] = 0x7F;
    seeds.add("text_lying_length.png", text);
}

void JpegSeeds(const Seeds& seeds) {
    // Neither 17 rows nor 17 samples fill whole 8 x 8 blocks, so the bottom blocks are partly
    // outside the picture.
    const picture::RgbImage image = NoiseImage(24, 17, 5);
    seeds.add("baseline.jpg", EncodeJpeg(image, 75));
    seeds.add("progressive.jpg", EncodeJpeg(image, 75, true));
    seeds.add("arithmetic.jpg", EncodeJpeg(image, 75, false, true));
    seeds.add("arithmetic_progressive.jpg", EncodeJpeg(image, 75, true, true));
    seeds.add("gray.jpg", EncodeGrayJpeg(image, 90));
    seeds.add("gray_many_scans.jpg", EncodeGrayJpegOfManyScans(Resampled(image, 16, 16), 1));
    seeds.add("cmyk.jpg", EncodeCmykJpeg(8, 8, Pattern(8, 8, 4)));
    // Cut short, and cut and closed with an end marker.
    Bytes cut = EncodeJpeg(NoiseImage(64, 48, 6), 90);
    cut.resize(cut.size() * 2 / 3);
    seeds.add("cut.jpg", cut);
    // FF D9 is the end-of-image marker: the stream closes properly although a third of its bytes
    // is gone. The unclosed file has to be written before this.
    cut.insert(cut.end(), {0xFF, 0xD9});
    seeds.add("cut_and_closed.jpg", cut);
}

// A BMP of `bits` per pixel with a 40-byte header, bit-field masks for 16 and 32 bits.
Bytes Bmp(int width, int height, int bits) {
    Bytes out = {'B', 'M'};
    // BMP rows are padded to 4 bytes: 9 pixels take 4 bytes at 1 bit and 28 at 24 bits.
    const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
    // Bytes between header and pixels: 2^bits palette entries of 4 bytes (1024 at 8 bits), nothing
    // at 24 bits, or three 4-byte masks. It must match what is appended below, or the pixel offset
    // points to the wrong place.
    const std::uint32_t table = bits <= 8 ? 4u << bits : bits == 24 ? 0 : 12;
    const std::uint32_t offset = 14 + 40 + table;
    picture::AppendLe32(out, std::uint32_t(offset + stride * std::size_t(std::abs(height))));
    picture::AppendLe32(out, 0);
    picture::AppendLe32(out, offset);
    picture::AppendLe32(out, 40);
    picture::AppendLe32(out, std::uint32_t(width));
    // A negative height is stored in two's complement (-5 as 0xFFFFFFFB) and marks rows stored top
    // down; sizes use its absolute value.
    picture::AppendLe32(out, std::uint32_t(height));
    picture::AppendLe16(out, 1);
    picture::AppendLe16(out, std::uint16_t(bits));
    // 3 is BI_BITFIELDS, which announces the masks after the header; 0 is uncompressed.
    picture::AppendLe32(out, bits == 16 || bits == 32 ? 3 : 0);
    // Image size, two resolutions and two colour counts, completing the 40 bytes. Zero colours
    // used means a full palette, as `table` assumes.
    for (int i = 0; i < 5; ++i) picture::AppendLe32(out, 0);
    if (bits == 16)
        for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) picture::AppendLe32(out, mask);
    if (bits == 32)
        for (std::uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu}) picture::AppendLe32(out, mask);
    if (bits <= 8) {
        const Bytes palette = Pattern(1 << bits, 1, 4);
        out.insert(out.end(), palette.begin(), palette.end());
    }
    const Bytes pixels = Pattern(int(stride), std::abs(height), 1);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

void BmpSeeds(const Seeds& seeds) {
    seeds.add("bits24.bmp", picture::EncodeBmp(NoiseImage(11, 7, 4)));
    for (int bits : {1, 4, 8, 16, 24, 32})
        seeds.add("bits" + std::to_string(bits) + "_info.bmp", Bmp(9, 5, bits));
    seeds.add("top_down.bmp", Bmp(9, -5, 24));
    Bytes core = picture::EncodeBmp(NoiseImage(3, 2, 1));
    seeds.add("cut.bmp", Bytes(core.begin(), core.end() - 5));
}

void ParameterSeeds(const Seeds& seeds) {
    // The first character is the decimal separator, the rest the text: ",1,5" is "1,5" read with a
    // comma, and "." alone is an empty text. Several values sit at or past a limit, such as
    // -2147483648 and 4294967295 for 32-bit integers.
    const char* texts[] = {
        ".1.0", ",1,5", ".-3",     ".$FF",    ".0x7FFFFFFF", ".1e308",       ". 20 ",    ".abc",
        ".",    ".-0",  ".2.5E-3", ".1e4933", ".4294967295", ".-2147483648", ",0,000001"};
    // Names come from the position, text0 to text14, so inserting a text renames those after it.
    int i = 0;
    for (const char* text : texts)
        seeds.add("text" + std::to_string(i++), Bytes(text, text + std::strlen(text)));
}

// The finder target's input: width and height (little-endian), plates and row padding, pixels.
Bytes FinderInput(int width, int height, int plates, int padding, const Bytes& pixels) {
    // Sizes are stored less one because the target adds one back: 320 becomes 319, bytes 3F 01.
    // `plates` (0 to 4) takes the low four bits and `padding` (0 to 15) the high four, so 4 and 7
    // give 0x74.
    Bytes out = {std::uint8_t(width - 1), std::uint8_t((width - 1) >> 8), std::uint8_t(height - 1),
                 std::uint8_t((height - 1) >> 8), std::uint8_t(plates | padding << 4)};
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// A gray street-like ground with a light plate holding a row of dark character strokes.
Bytes PlatePicture(int width, int height, int plateX, int plateY, int plateWidth, int plateHeight) {
    Bytes pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t v = std::uint8_t(60 + (x + 2 * y) % 40);
            const int px = x - plateX, py = y - plateY;
            if (px >= 0 && py >= 0 && px < plateWidth && py < plateHeight) {
                v = 225;
                // One character cell. The plate must be at least 8 pixels wide, or the remainders
                // below divide by zero.
                const int glyph = plateWidth / 8;
                const bool inRow = py >= plateHeight / 5 && py < plateHeight * 4 / 5;
                const bool stroke = px % glyph >= glyph / 3 && px % glyph < glyph * 2 / 3;
                // For a plate 120 wide the cell is 15 and strokes cover its columns 5 to 9. The
                // half-cell margins of 7 trim the outer ones to 7 to 9 and 110 to 112.
                if (inRow && stroke && px >= glyph / 2 && px < plateWidth - glyph / 2) v = 25;
            }
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = v;
        }
    return pixels;
}

void FinderSeeds(const Seeds& seeds) {
    seeds.add("plate", FinderInput(320, 240, 2, 0, PlatePicture(320, 240, 100, 150, 120, 28)));
    // The picture is drawn 207 wide, 200 plus 7 of padding, because the target fills rows with
    // their padding; at 200 each row would slip by 7 bytes.
    seeds.add("plate_padded", FinderInput(200, 150, 4, 7, PlatePicture(207, 150, 40, 60, 96, 24)));
    // Two 256 x 128 pictures stacked into one of 256 x 256, which puts the second plate's top at
    // row 128 + 70 = 198.
    seeds.add("two_plates", FinderInput(256, 256, 3, 0, [] {
                  Bytes a = PlatePicture(256, 128, 20, 40, 100, 24);
                  const Bytes b = PlatePicture(256, 128, 120, 70, 128, 30);
                  a.insert(a.end(), b.begin(), b.end());
                  return a;
              }()));
    seeds.add("plain", FinderInput(64, 48, 2, 0, Bytes{128}));
    seeds.add("one_pixel", FinderInput(1, 1, 1, 0, Bytes{0}));
    seeds.add("one_row", FinderInput(512, 1, 2, 3, Pattern(512, 1, 1)));
    // The target repeats these six bytes across the whole picture. As 160 leaves 4 over after
    // division by 6, each row starts 4 bytes further into the pattern and the stripes run
    // diagonally.
    seeds.add("stripes", FinderInput(160, 120, 2, 0, Bytes{0, 0, 255, 255, 0, 255}));
}

// The annotation target's input: the picture's width and height, then the file's content.
Bytes AnnotationInput(int width, int height, const std::string& content) {
    // Less one, as the target adds one back, so 65536 fits two bytes as FF FF.
    Bytes out = {std::uint8_t(width - 1), std::uint8_t((width - 1) >> 8), std::uint8_t(height - 1),
                 std::uint8_t((height - 1) >> 8)};
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

void AnnotationSeeds(const Seeds& seeds) {
    // "outside" fails by its right edge, 90 + 20 against a width of 100; "huge" has sums of
    // 4294967294, beyond 32-bit integers.
    const struct {
        const char* name;
        int width, height;
        std::string content;
    } cases[] = {
        {"good", 640, 480, "eu1.jpg\t396\t340\t203\t46\tM5XSX\n"},
        {"crlf", 640, 480, "eu1.jpg\t396\t340\t203\t46\tM5XSX\r\n"},
        {"no_text", 640, 480, "a.png\t1\t2\t3\t4"},
        {"outside", 100, 100, "a.png\t90\t10\t20\t5\tX\n"},
        {"huge", 65536, 65536, "a.png\t2147483647\t2147483647\t2147483647\t2147483647\tX\n"},
        {"negative", 640, 480, "a.png\t-5\t2\t3\t4\tX\n"},
        {"not_a_number", 640, 480, "a.png\t1\tone\t3\t4\tX\n"},
        {"few_fields", 640, 480, "a.png\t1\t2\n"},
        {"two_lines", 640, 480, "a.png\t1\t2\t3\t4\tX\nb.png\t5\t6\t7\t8\tY\n"},
    };
    for (const auto& c : cases) seeds.add(c.name, AnnotationInput(c.width, c.height, c.content));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: plate-fuzz-seeds png|jpeg|bmp|parameter|finder|annotation FOLDER\n";
        return 2;
    }
    const std::string target = argv[1];
    const Seeds seeds{argv[2]};
    // Done before any seed is written; a folder that already exists is accepted.
    std::filesystem::create_directories(seeds.folder);
    if (target == "png")
        PngSeeds(seeds);
    else if (target == "jpeg")
        JpegSeeds(seeds);
    else if (target == "bmp")
        BmpSeeds(seeds);
    else if (target == "parameter")
        ParameterSeeds(seeds);
    else if (target == "finder")
        FinderSeeds(seeds);
    else if (target == "annotation")
        AnnotationSeeds(seeds);
    else {
        std::cerr << "unknown target '" << target << "'\n";
        return 2;
    }
    return 0;
}
