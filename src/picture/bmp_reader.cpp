/*
 * Turns the bytes of a bitmap into rows of 8-bit red, green, blue. ReadLayout first parses the
 * headers, channel masks and colour table into a Layout; DecodeBmpRows then checks that the pixel
 * data is long enough and converts row by row, asking the sink for a buffer and reporting it done.
 * DecodeBmp runs the same path into an ImageSink. The checks throw ImageError before the sink is
 * started, so a file refused here has handed it no rows.
 */
#include "picture/bmp_reader.h"

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "picture/byte_order.h"
#include "picture/image_error.h"
#include "picture/row_kernels.h"

namespace plate::picture {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;

// Unscoped with a fixed 32-bit type, so the raw header field compares with these values without a
// cast, even when it holds a number that is not listed.
enum Compression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// One colour channel of a packed 16- or 32-bit pixel, scaled to 8 bits.
class Channel {
  public:
    Channel() = default;
    // The mask's lowest set bit gives the shift and the shifted mask the largest field value:
    // 0x7C00 gives shift 10 and maximum 31. A zero mask is handled apart, since countr_zero would
    // return 32, an invalid shift for 32 bits.
    explicit Channel(std::uint32_t mask)
        : mask_(mask),
          shift_(mask ? std::countr_zero(mask) : 0),
          max_(mask ? (mask >> shift_) : 0) {}
    // Scales the field from 0..max_ to 0..255, rounding to nearest: with a maximum of 31, the
    // value 16 becomes (4080 + 15) / 31 = 132. The product is formed in 64 bits because a wide
    // mask times 255 would overflow 32. An absent channel reads as 0, which also avoids dividing
    // by zero.
    std::uint8_t operator()(std::uint32_t pixel) const {
        if (max_ == 0) return 0;
        const std::uint64_t v = (pixel & mask_) >> shift_;
        return static_cast<std::uint8_t>((v * 255 + max_ / 2) / max_);
    }

  private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    std::uint32_t max_ = 0;
};

// What ReadLayout found out, and all that DecodeBmpRows needs besides the bytes. The palette is
// filled only for 1, 4 and 8 bits per pixel; channels stay at their zero masks for 24 bits, which
// are copied without them.
struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, always positive
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = Rgb;
    std::array<Channel, 3> channels;                   // red, green, blue for 16 and 32 bits
    std::vector<std::array<std::uint8_t, 3>> palette;  // red, green, blue
    std::size_t pixelOffset = 0;
};

// Wording for the error message only; ReadLayout calls it once the supported kinds are ruled out.
std::string CompressionName(std::uint32_t compression) {
    switch (compression) {
        case Rle8:
            return "RLE8";
        case Rle4:
            return "RLE4";
        case 4:
            return "JPEG";
        case 5:
            return "PNG";
        default:
            return "type " + std::to_string(compression);
    }
}

Layout ReadLayout(std::span<const std::uint8_t> bytes) {
    // The four extra bytes are the information header's own size field, which must be readable
    // before the rest can be judged.
    if (bytes.size() < FileHeaderSize + 4) throw ImageError("truncated BMP header");
    Layout layout;
    const std::uint8_t* info = bytes.data() + FileHeaderSize;
    const std::uint32_t headerSize = ReadLe32(info);
    if (headerSize != CoreHeaderSize && headerSize < InfoHeaderSize)
        throw ImageError("unsupported BMP header of " + std::to_string(headerSize) + " bytes");
    // From here on the fixed fields of either header can be read without further checks. The sum
    // is formed as size_t, so a huge header size cannot wrap around.
    if (bytes.size() < FileHeaderSize + std::size_t{headerSize})
        throw ImageError("truncated BMP header");
    // Taken as it stands here; DecodeBmpRows compares it with the file's length before using it.
    layout.pixelOffset = ReadLe32(bytes.data() + 10);

    std::size_t paletteEntrySize = 4;
    std::size_t paletteCount = 0;
    std::size_t afterHeader = FileHeaderSize + headerSize;
    if (headerSize == CoreHeaderSize) {
        // The core header has unsigned 16-bit sizes and no compression or colour count, so such
        // files keep the defaults: bottom-up, uncompressed, full colour table of 3-byte entries.
        layout.width = ReadLe16(info + 4);
        layout.height = ReadLe16(info + 6);
        layout.bitsPerPixel = ReadLe16(info + 10);
        paletteEntrySize = 3;
    } else {
        layout.width = static_cast<std::int32_t>(ReadLe32(info + 4));
        const auto height = static_cast<std::int32_t>(ReadLe32(info + 8));
        layout.topDown = height < 0;
        // A negative height marks top-down rows. It is widened before the sign changes, as the
        // most negative 32-bit value has no positive counterpart in 32 bits.
        layout.height = height < 0 ? -std::int64_t{height} : height;
        layout.bitsPerPixel = ReadLe16(info + 14);
        layout.compression = ReadLe32(info + 16);
        paletteCount = ReadLe32(info + 32);
    }
    // Checked while still 64 bits wide, before DecodeBmpRows narrows both to int and computes
    // sizes from them.
    CheckImageSize(layout.width, layout.height);

    const int bits = layout.bitsPerPixel;
    if (layout.compression == BitFields || layout.compression == AlphaBitFields) {
        if (bits != 16 && bits != 32)
            throw ImageError("BMP bit-field masks with " + std::to_string(bits) +
                             " bits per pixel");
        // The masks follow a 40-byte header, and are part of the later, longer headers.
        std::size_t maskOffset = FileHeaderSize + InfoHeaderSize;
        if (headerSize == InfoHeaderSize)
            afterHeader += layout.compression == AlphaBitFields ? 16 : 12;
        // The header check guarantees only 54 bytes for a 40-byte header; the three masks end at
        // byte 66.
        if (bytes.size() < maskOffset + 12) throw ImageError("truncated BMP header");
        for (int c = 0; c < 3; ++c)
            layout.channels[std::size_t(c)] = Channel(ReadLe32(bytes.data() + maskOffset + 4 * c));
    } else if (layout.compression == Rgb) {
        // Without masks in the file, 16 bits mean five per channel with the top bit ignored, and
        // 32 bits mean one byte per channel with the top byte ignored.
        if (bits == 16)
            layout.channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};
        else if (bits == 32)
            layout.channels = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF)};
    } else {
        throw ImageError("unsupported BMP compression " + CompressionName(layout.compression));
    }

    if (bits == 1 || bits == 4 || bits == 8) {
        const std::size_t full = std::size_t{1} << bits;
        // A count of 0 stands for the full table, and a larger count is cut to what an index can
        // reach: at 4 bits, both 0 and 300 give 16. A smaller count is kept, so pixels may index
        // past the table.
        if (paletteCount == 0 || paletteCount > full) paletteCount = full;
        if (bytes.size() < afterHeader + paletteCount * paletteEntrySize)
            throw ImageError("truncated BMP colour table");
        for (std::size_t i = 0; i < paletteCount; ++i) {
            const std::uint8_t* entry = bytes.data() + afterHeader + i * paletteEntrySize;
            // Entries are stored blue, green, red; the fourth byte of the longer entry is skipped.
            layout.palette.push_back({entry[2], entry[1], entry[0]});
        }
    } else if (bits != 16 && bits != 24 && bits != 32) {
        throw ImageError("unsupported BMP depth of " + std::to_string(bits) + " bits per pixel");
    }
    return layout;
}

}  // namespace

// Looks at the two signature bytes only. DecodeBmpRows does not repeat this test.
bool LooksLikeBmp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

void DecodeBmpRows(std::span<const std::uint8_t> bytes, RowSink& sink) {
    const Layout layout = ReadLayout(bytes);
    const int bits = layout.bitsPerPixel;
    const auto width = static_cast<int>(layout.width);
    const auto height = static_cast<int>(layout.height);
    // Rows are padded to a multiple of four bytes.
    const std::size_t stride = ((std::size_t(width) * std::size_t(bits) + 31) / 32) * 4;
    // Some writers leave out the padding of the last row; the pixels themselves must be there.
    const std::size_t lastRowBytes = (std::size_t(width) * std::size_t(bits) + 7) / 8;
    // The offset is compared first, since the subtraction would wrap around if it lay past the
    // end. For 3 x 2 pixels at 24 bits the stride is 12 and the last row needs 9 bytes, so 21 must
    // follow the offset.
    if (layout.pixelOffset > bytes.size() ||
        bytes.size() - layout.pixelOffset < stride * std::size_t(height - 1) + lastRowBytes)
        throw ImageError("truncated BMP pixel data");

    sink.start({width, height, width, height, 1});
    // The rows are all in memory, so they go out top to bottom whichever way the file stores them.
    for (int y = 0; y < height; ++y) {
        const int fileRow = layout.topDown ? y : height - 1 - y;
        const std::uint8_t* src = bytes.data() + layout.pixelOffset + std::size_t(fileRow) * stride;
        // Fetched anew for each row, as the sink may hand out a different buffer after rowDone.
        std::uint8_t* dst = sink.rowBuffer();
        if (bits == 24) {
            BgrToRgb(src, dst, width);
            sink.rowDone();
            continue;
        }
        for (int x = 0; x < width; ++x, dst += 3) {
            switch (bits) {
                case 16:
                case 32: {
                    const std::uint32_t pixel =
                        bits == 16 ? ReadLe16(src + 2 * x) : ReadLe32(src + 4 * x);
                    for (int c = 0; c < 3; ++c) dst[c] = layout.channels[std::size_t(c)](pixel);
                    break;
                }
                default: {  // 1, 4 or 8 bits: an index into the colour table, leftmost pixel high
                    const std::size_t bit = std::size_t(x) * std::size_t(bits);
                    // Finds the pixel within its byte, counting from the high end. At 4 bits,
                    // pixel 2 starts at bit 8: byte 1, shift 4, the high half; pixel 3 starts at
                    // bit 12: the same byte, shift 0, the low half.
                    const int shift = 8 - bits - int(bit % 8);
                    const std::size_t index = (src[bit / 8] >> shift) & ((1u << bits) - 1);
                    // An index past the table's end has no colour; black is the usual reading.
                    if (index < layout.palette.size()) {
                        const auto& colour = layout.palette[index];
                        dst[0] = colour[0];
                        dst[1] = colour[1];
                        dst[2] = colour[2];
                    } else {
                        dst[0] = dst[1] = dst[2] = 0;
                    }
                }
            }
        }
        sink.rowDone();
    }
}

RgbImage DecodeBmp(std::span<const std::uint8_t> bytes) {
    ImageSink sink;
    DecodeBmpRows(bytes, sink);
    return sink.take();
}

}  // namespace plate::picture
