/*
 * Converts packed colour pixels to gray with OpenCV. The overloads for images and frames all end
 * in the one that takes raw rows, which sizes the result and wraps both buffers without copying
 * them.
 */
#include "finder/gray_picture.h"

#include <opencv2/imgproc.hpp>

namespace plate::finder {

GrayPicture ToGray(const picture::RgbImage& image) {
    GrayPicture gray;
    ToGray(image, gray);
    return gray;
}

void ToGray(const std::uint8_t* pixels, int width, int height, int channels, GrayPicture& gray) {
    gray.width = width;
    gray.height = height;
    gray.pixels.resize(std::size_t(width) * std::size_t(height));
    if (gray.pixels.empty()) return;
    // The cast is only there because cv::Mat takes a non-const pointer; the conversion just reads
    // these pixels.
    const cv::Mat colour(height, width, channels == 4 ? CV_8UC4 : CV_8UC3,
                         const_cast<std::uint8_t*>(pixels));
    // Size and type already match what cvtColor produces, so it writes into the vector instead of
    // allocating.
    cv::Mat out(height, width, CV_8UC1, gray.pixels.data());
    cv::cvtColor(colour, out, channels == 4 ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGB2GRAY);
}

void ToGray(const picture::RgbImage& image, GrayPicture& gray) {
    ToGray(image.samples.data(), image.width, image.height, 3, gray);
}

void ToGray(const ColorFrame& frame, GrayPicture& gray) {
    // Red, green and blue in the low three bytes of each value: the byte order of RGBA.
    ToGray(reinterpret_cast<const std::uint8_t*>(frame.data()), FrameWidth, FrameHeight, 4, gray);
}

}  // namespace plate::finder
