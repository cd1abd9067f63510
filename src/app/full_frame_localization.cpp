/*
 * Hands a localizer the gray levels of a picture of any size and brings the boxes it finds back to
 * the preview's frame. LocalizeFullFrame takes a gray view, straight from the picture or through
 * the caller's buffer, and BoxesInFrame must later be given that same picture's size to scale the
 * result. RecentPairs stands apart: a small ring that links a preview image to its full-size one.
 */
#include "app/full_frame_localization.h"

#include <cstring>

#include "camera/full_frame_images.h"
#include "localize/methods.h"
#include "localize/pixel_mapping.h"

namespace app {

bool ReadsFullFrames(const plate::localize::Localizer& localizer) {
    return plate::localize::EntryOf(localizer.method()).readsPictureAtOwnSize;
}

void FullFrameGray(const QImage& full, plate::finder::GrayPicture& gray) {
    gray.width = full.width();
    gray.height = full.height();
    // The buffer has no row padding, so row y starts at y * width. A null picture gives 0 x 0 and
    // returns before any scan line is read.
    gray.pixels.resize(std::size_t(gray.width) * std::size_t(gray.height));
    if (gray.pixels.empty()) return;
    if (full.format() == QImage::Format_Grayscale8) {
        // Rows are copied one by one because QImage rows may be padded: a gray picture 5 pixels
        // wide usually takes 8 bytes a line, but 5 here.
        for (int y = 0; y < gray.height; ++y)
            std::memcpy(gray.pixels.data() + std::size_t(y) * std::size_t(gray.width),
                        full.constScanLine(y), std::size_t(gray.width));
        return;
    }
    const QImage rgb32 =
        full.format() == QImage::Format_RGB32 ? full : full.convertToFormat(QImage::Format_RGB32);
    // Format_RGB32 holds blue, green, red and an unused byte in memory order on this machine.
    camera::GrayOfBgrx(rgb32.constBits(), std::size_t(rgb32.bytesPerLine()), gray.width,
                       gray.height, gray.pixels.data(), std::size_t(gray.width));
}

plate::finder::GrayView FullFrameGrayView(const QImage& full, plate::finder::GrayPicture& buffer) {
    // The stride is the image's own, padding included, so no copy is needed.
    if (full.format() == QImage::Format_Grayscale8)
        return {full.constBits(), full.width(), full.height(), std::size_t(full.bytesPerLine())};
    FullFrameGray(full, buffer);
    return buffer.view();
}

void LocalizeFullFrame(plate::localize::Localizer& localizer, const QImage& full,
                       plate::finder::GrayPicture& gray, plate::localize::Localization& out) {
    plate::localize::PictureInput input;
    input.gray = FullFrameGrayView(full, gray);
    input.fileWidth = full.width();
    input.fileHeight = full.height();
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
    // Overwrites the oldest slot: next_ runs 0, 1, 2, 0, so a fourth pair replaces the first.
    pairs_[next_] = {frame, full};
    next_ = (next_ + 1) % pairs_.size();
}

QImage RecentPairs::fullOf(const QImage& frame) const {
    if (frame.isNull()) return {};
    // Copies of a QImage share a cacheKey until one is modified; a separate image with equal
    // pixels does not match.
    for (const Pair& pair : pairs_)
        if (!pair.frame.isNull() && pair.frame.cacheKey() == frame.cacheKey()) return pair.full;
    return {};
}

void RecentPairs::clear() {
    pairs_ = {};
    next_ = 0;
}

}  // namespace app
