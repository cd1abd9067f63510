#include "app/full_frame_localization.h"

#include <opencv2/imgproc.hpp>

#include "localize/methods.h"
#include "localize/pixel_mapping.h"

namespace app {

bool ReadsFullFrames(const plate::localize::Localizer& localizer) {
    return plate::localize::EntryOf(localizer.method()).readsPictureAtOwnSize;
}

void FullFrameGray(const QImage& full, plate::finder::GrayPicture& gray) {
    const QImage rgb32 =
        full.format() == QImage::Format_RGB32 ? full : full.convertToFormat(QImage::Format_RGB32);
    gray.width = rgb32.width();
    gray.height = rgb32.height();
    gray.pixels.resize(std::size_t(gray.width) * std::size_t(gray.height));
    if (gray.pixels.empty()) return;
    // Format_RGB32 holds blue, green, red and an unused byte in memory order on this machine.
    const cv::Mat bgrx(gray.height, gray.width, CV_8UC4, const_cast<uchar*>(rgb32.constBits()),
                       std::size_t(rgb32.bytesPerLine()));
    cv::Mat out(gray.height, gray.width, CV_8UC1, gray.pixels.data());
    cv::cvtColor(bgrx, out, cv::COLOR_BGRA2GRAY);
}

void LocalizeFullFrame(plate::localize::Localizer& localizer, const QImage& full,
                       plate::finder::GrayPicture& gray, plate::localize::Localization& out) {
    FullFrameGray(full, gray);
    plate::localize::PictureInput input;
    input.gray = gray.view();
    input.fileWidth = gray.width;
    input.fileHeight = gray.height;
    localizer.localizePicture(input, out);
}

std::vector<plate::Box> BoxesInFrame(const std::vector<plate::Box>& fullBoxes, QSize fullSize) {
    std::vector<plate::Box> boxes;
    boxes.reserve(fullBoxes.size());
    for (const plate::Box& box : fullBoxes)
        boxes.push_back(plate::localize::PictureToFrame(box, fullSize.width(), fullSize.height()));
    return boxes;
}

void RecentPairs::add(const QImage& frame, const QImage& full) {
    pairs_[next_] = {frame, full};
    next_ = (next_ + 1) % pairs_.size();
}

QImage RecentPairs::fullOf(const QImage& frame) const {
    if (frame.isNull()) return {};
    for (const Pair& pair : pairs_)
        if (!pair.frame.isNull() && pair.frame.cacheKey() == frame.cacheKey()) return pair.full;
    return {};
}

void RecentPairs::clear() {
    pairs_ = {};
    next_ = 0;
}

}  // namespace app
