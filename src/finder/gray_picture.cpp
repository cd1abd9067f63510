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
    cv::Mat out(image.height, image.width, CV_8UC1, gray.pixels.data());
    cv::cvtColor(rgb, out, cv::COLOR_RGB2GRAY);
}

}  // namespace plate::finder
