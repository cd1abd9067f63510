#include "finder/work_image.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace plate::finder {

namespace {

double Factor(int width, int height) {
    return std::min(MaxEnlargement, std::sqrt(WorkArea / (double(width) * double(height))));
}

}  // namespace

int WholeBlockSide(int width, int height) {
    const double factor = Factor(width, height);
    return factor < 0.5 ? std::min({int(1.0 / factor), width, height}) : 1;
}

WorkImage MakeWorkImage(const GrayView& picture, cv::Mat& buffer, cv::Mat& blocks) {
    const cv::Mat source(picture.height, picture.width, CV_8UC1,
                         const_cast<std::uint8_t*>(picture.pixels), picture.stride);
    const double factor = Factor(picture.width, picture.height);
    const int width = std::max(1, int(std::lround(picture.width * factor)));
    const int height = std::max(1, int(std::lround(picture.height * factor)));
    WorkImage work;
    // Pictures more than twice the work size are first averaged over whole k x k blocks, which
    // OpenCV does in a fast path (its general area resampler took 4 ms on a 1920 x 1080
    // picture); the remaining step, a factor between 1/2 and 1, is linear as for pictures
    // nearer the work size. The last k - 1 columns and rows at most are left out.
    const int k = WholeBlockSide(picture.width, picture.height);
    const cv::Rect whole(0, 0, picture.width / k * k, picture.height / k * k);
    if (k > 1) {
        const cv::Size averaged(whole.width / k, whole.height / k);
        const bool done = averaged == cv::Size(width, height);
        cv::resize(source(whole), done ? buffer : blocks, averaged, 0, 0, cv::INTER_AREA);
        if (!done) cv::resize(blocks, buffer, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    } else if (width == picture.width && height == picture.height) {
        source.copyTo(buffer);
    } else {
        cv::resize(source, buffer, cv::Size(width, height), 0, 0,
                   factor < 0.5 ? cv::INTER_AREA : cv::INTER_LINEAR);
    }
    work.gray = buffer;
    work.scaleX = double(whole.width) / width;
    work.scaleY = double(whole.height) / height;
    return work;
}

}  // namespace plate::finder
