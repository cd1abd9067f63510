/*
 * Builds a whole 24-bit bitmap in memory. The fields are appended strictly in file order, so the
 * sequence of calls is the format itself, and the sizes are worked out first because the headers
 * come before the pixels they describe.
 */
#include "picture/bmp_writer.h"

#include "picture/byte_order.h"

namespace plate::picture {

std::vector<std::uint8_t> EncodeBmp(const RgbImage& image) {
    constexpr std::uint32_t HeadersSize = 14 + 40;
    // Rounds the row up to a multiple of four: 5 pixels take 15 bytes and are stored in 16.
    const std::size_t stride = (std::size_t(image.width) * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(stride * std::size_t(image.height));

    std::vector<std::uint8_t> out;
    out.reserve(HeadersSize + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    AppendLe32(out, HeadersSize + pixelBytes);
    AppendLe16(out, 0);
    AppendLe16(out, 0);
    // The pixels start right after the headers, as no colour table lies between.
    AppendLe32(out, HeadersSize);

    AppendLe32(out, 40);
    AppendLe32(out, static_cast<std::uint32_t>(image.width));
    AppendLe32(out, static_cast<std::uint32_t>(image.height));
    AppendLe16(out, 1);   // planes
    AppendLe16(out, 24);  // bits per pixel
    AppendLe32(out, 0);   // no compression
    AppendLe32(out, pixelBytes);
    AppendLe32(out, 0);  // horizontal resolution
    AppendLe32(out, 0);  // vertical resolution
    AppendLe32(out, 0);  // colours used
    AppendLe32(out, 0);  // important colours

    // Starts with the bottom row, as the positive height written above demands.
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t* row = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x]);
        }
        // Zero padding up to the stride; nothing is added when the width is a multiple of 4.
        out.resize(out.size() + stride - std::size_t(image.width) * 3, 0);
    }
    return out;
}

}  // namespace plate::picture
