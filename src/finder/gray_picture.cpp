/*
 * Turns a decoded RGB picture or an engine frame into the 8-bit gray samples the finder reads,
 * wrapping both buffers in cv::Mat headers so that cvtColor writes straight into the caller's
 * vector.
 */
#include "finder/gray_picture.h"

#include <opencv2/imgproc.hpp>

namespace plate::finder {

GrayPicture ToGray(const picture::RgbImage& image) {
    GrayPicture gray;
    ToGray(image, gray);
    return gray;
}

void ToGray(const picture::RgbImage& image, GrayPicture& gray) {
    gray.width = image.width;
    gray.height = image.height;
    gray.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    if (gray.pixels.empty()) return;
    const cv::Mat rgb(image.height, image.width, CV_8UC3,
                      const_cast<std::uint8_t*>(image.samples.data()));
    // Size and type must match what cvtColor produces: otherwise it would allocate a buffer of its
    // own and leave gray.pixels without the result.
    cv::Mat out(image.height, image.width, CV_8UC1, gray.pixels.data());
    cv::cvtColor(rgb, out, cv::COLOR_RGB2GRAY);
}

void ToGray(const ColorFrame& frame, GrayPicture& gray) {
    gray.width = FrameWidth;
    gray.height = FrameHeight;
    gray.pixels.resize(PlaneSize);
    // Red, green and blue in the low three bytes of each value: the byte order of RGBA.
    const cv::Mat rgba(FrameHeight, FrameWidth, CV_8UC4, const_cast<ColorValue*>(frame.data()));
    cv::Mat out(FrameHeight, FrameWidth, CV_8UC1, gray.pixels.data());
    cv::cvtColor(rgba, out, cv::COLOR_RGBA2GRAY);
}

}  // namespace plate::finder
