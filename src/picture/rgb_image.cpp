/*
 * Checks picture sizes before memory is spent on them, and grows an image row by row: Reserved
 * sets the size and the capacity, and appendRow then lengthens the samples until complete() holds.
 */
#include "picture/rgb_image.h"

#include <string>

#include "picture/image_error.h"

namespace plate::picture {

void CheckImageSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0)
        throw ImageError("image has no pixels (" + std::to_string(width) + " x " +
                         std::to_string(height) + ")");
    // The side tests come first, so the product is at most 65535 * 65535 and cannot overflow.
    if (width > MaxImageSide || height > MaxImageSide || width * height > MaxImagePixels)
        throw ImageError("image too large (" + std::to_string(width) + " x " +
                         std::to_string(height) + ")");
}

RgbImage RgbImage::Reserved(int w, int h) {
    RgbImage image;
    image.width = w;
    image.height = h;
    image.samples.reserve(std::size_t(w) * std::size_t(h) * 3);
    return image;
}

std::uint8_t* RgbImage::appendRow() {
    const std::size_t rowBytes = std::size_t(width) * 3;
    samples.resize(samples.size() + rowBytes);  // within the reserved capacity: no copy
    return samples.data() + samples.size() - rowBytes;
}

}  // namespace plate::picture
