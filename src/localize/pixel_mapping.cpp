/*
 * Converts boxes between frame, reduced and file pixels in whole numbers, rounding outwards so
 * that a partly covered pixel counts as covered. Products are taken in 64 bits between frame and
 * picture, so large pictures do not overflow them.
 */
#include "localize/pixel_mapping.h"

#include <algorithm>
#include <cstdint>

namespace plate::localize {

namespace {

// Non-negative operands only: every box here lies inside its picture.
int Floor(std::int64_t a, std::int64_t b) { return int(a / b); }
int Ceil(std::int64_t a, std::int64_t b) { return int((a + b - 1) / b); }

}  // namespace

// In a picture 1000 wide, frame column 1 (box 1..2) becomes 2..6: 1000 / 384 rounded down and 2000
// / 384 rounded up.
Box FrameToPicture(const Box& frameBox, int width, int height) {
    return {Floor(std::int64_t(frameBox.x0) * width, FrameWidth),
            Floor(std::int64_t(frameBox.y0) * height, FrameHeight),
            Ceil(std::int64_t(frameBox.x1) * width, FrameWidth),
            Ceil(std::int64_t(frameBox.y1) * height, FrameHeight), frameBox.score};
}

// The far corner is exclusive, hence the 1 taken off and added back: at width 384, x1 = 10 stays
// 10 instead of growing to 11.
Box PictureToFrame(const Box& pictureBox, int width, int height) {
    return {Floor(std::int64_t(pictureBox.x0) * FrameWidth, width),
            Floor(std::int64_t(pictureBox.y0) * FrameHeight, height),
            Floor(std::int64_t(pictureBox.x1) * FrameWidth - 1, width) + 1,
            Floor(std::int64_t(pictureBox.y1) * FrameHeight - 1, height) + 1, pictureBox.score};
}

// A reduced size may have been rounded up: at reduction 2, x1 = 501 gives 1002, cut to 1001 in a
// file that wide.
Box WorkToPicture(const Box& workBox, int reduction, int fileWidth, int fileHeight) {
    const int r = reduction;
    return {std::min(workBox.x0 * r, fileWidth - 1), std::min(workBox.y0 * r, fileHeight - 1),
            std::min(workBox.x1 * r, fileWidth), std::min(workBox.y1 * r, fileHeight),
            workBox.score};
}

Box FrameBoxOfWindow(const PixelWindow& window) {
    const PixelWindow inside = window.clippedToFrame();
    if (inside.empty()) return {};
    return {int(inside.x0), int(inside.y0), int(inside.x1) + 1, int(inside.y1) + 1};
}

}  // namespace plate::localize
