// A decoded picture: 8-bit red, green and blue samples, row-major, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plate::picture {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> samples;  // width * height * 3, in the order red, green, blue

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), samples(std::size_t(w) * std::size_t(h) * 3) {}

    std::uint8_t* row(int y) { return samples.data() + std::size_t(y) * std::size_t(width) * 3; }
    const std::uint8_t* row(int y) const {
        return samples.data() + std::size_t(y) * std::size_t(width) * 3;
    }
    std::uint8_t* at(int x, int y) { return row(y) + std::size_t(x) * 3; }
    const std::uint8_t* at(int x, int y) const { return row(y) + std::size_t(x) * 3; }

    // An image whose rows are still to come: the memory is reserved but not touched, so a file
    // that claims a large size and then ends early costs only the rows it really holds.
    static RgbImage Reserved(int w, int h);
    // The next row, top to bottom, to be filled by the caller.
    std::uint8_t* appendRow();
    // Whether every row has been appended.
    bool complete() const { return samples.size() == std::size_t(width) * std::size_t(height) * 3; }
};

// A picture as a file gave it, possibly decoded at a reduced scale: `pixels` may be smaller than
// the file's own size, which the windows in the original image's pixels are mapped to.
struct DecodedImage {
    RgbImage pixels;
    int fileWidth = 0;
    int fileHeight = 0;
    // 1, or the decoder's reduction (2, 4 or 8): pixels holds ceil(fileWidth / reduction) x
    // ceil(fileHeight / reduction) pixels, each made from reduction x reduction of the file's.
    int reduction = 1;
};

// Refuses sizes that no camera gives and that would only exhaust memory (decompression bombs).
// The side limit also bounds the scaling plan, whose size grows with each side on its own: a
// one-row picture of 2^27 columns is within the pixel limit but no picture of a scene.
inline constexpr std::int64_t MaxImagePixels = std::int64_t{1} << 27;  // 134 megapixels
inline constexpr std::int64_t MaxImageSide = 65535;  // the most a JPEG file can hold
void CheckImageSize(std::int64_t width, std::int64_t height);

}  // namespace plate::picture
