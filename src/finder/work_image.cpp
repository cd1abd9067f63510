#include "finder/work_image.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace plate::finder {

WorkImage MakeWorkImage(const GrayView& picture, cv::Mat& buffer) {
    const cv::Mat source(picture.height, picture.width, CV_8UC1,
                         const_cast<std::uint8_t*>(picture.pixels), picture.stride);
    const double area = double(picture.width) * double(picture.height);
    const double factor = std::min(MaxEnlargement, std::sqrt(WorkArea / area));
    const int width = std::max(1, int(std::lround(picture.width * factor)));
    const int height = std::max(1, int(std::lround(picture.height * factor)));
    WorkImage work;
    if (width == picture.width && height == picture.height)
        source.copyTo(buffer);
    else
        cv::resize(source, buffer, cv::Size(width, height), 0, 0,
                   factor < 0.5 ? cv::INTER_AREA : cv::INTER_LINEAR);
    work.gray = buffer;
    work.scaleX = double(picture.width) / width;
    work.scaleY = double(picture.height) / height;
    return work;
}

}  // namespace plate::finder
