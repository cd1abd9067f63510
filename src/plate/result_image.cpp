#include "plate/result_image.h"

#include <algorithm>

#include "plate/errors.h"

namespace plate {

PixelWindow PixelWindow::clippedToFrame() const {
    PixelWindow clipped{std::max<std::int64_t>(x0, 0), std::max<std::int64_t>(y0, 0),
                        std::min<std::int64_t>(x1, FrameWidth - 1),
                        std::min<std::int64_t>(y1, FrameHeight - 1)};
    return clipped.empty() ? PixelWindow{} : clipped;
}

CandidateWindows WindowsFor(const PlateCandidate& BestCandidate,
                            const PlateCandidate& SecondCandidate, LazyInt& PlateWidth,
                            LazyInt& PlateHeight) {
    const std::int64_t ph2 = PlateHeight.get() / 2;
    // The width is needed at the start of a window's row. Both windows have 2 ph2 + 1 rows, none
    // when the height is -2 or less: then a width that does not convert cannot stop the run, and
    // the windows, empty whatever their columns, are placed at their block's corner.
    std::int64_t pw2 = 0;
    if (ph2 >= 0) {
        pw2 = PlateWidth.get() / 2;
    } else {
        try {
            pw2 = PlateWidth.get() / 2;
        } catch (const ConversionError&) {
        }
    }
    CandidateWindows windows;
    const std::int64_t bx = std::int64_t{BlockSize} * BestCandidate.column;
    const std::int64_t by = std::int64_t{BlockSize} * BestCandidate.row;
    windows.first = {bx - pw2, by, bx + pw2, by + 2 * ph2};
    const std::int64_t sx = std::int64_t{BlockSize} * SecondCandidate.column;
    const std::int64_t sy = std::int64_t{BlockSize} * SecondCandidate.row;
    windows.second = {sx, sy, sx + 2 * pw2, sy + 2 * ph2};
    return windows;
}

void FillWhite(double* WorkPlane) { std::fill(WorkPlane, WorkPlane + PlaneSize, NoEdgeValue); }

void WhitenWindows(const CandidateWindows& windows, double* WorkPlane) {
    for (const PixelWindow& window : {windows.first, windows.second}) {
        const PixelWindow inside = window.clippedToFrame();
        for (auto y = inside.y0; y <= inside.y1; ++y)
            std::fill(WorkPlane + PixelIndex(int(inside.x0), int(y)),
                      WorkPlane + PixelIndex(int(inside.x1), int(y)) + 1, NoEdgeValue);
    }
}

void CopyWindow(const FrameReader& frame, const PixelWindow& window, double* WorkPlane) {
    const PixelWindow inside = window.clippedToFrame();
    for (auto y = inside.y0; y <= inside.y1; ++y)
        for (auto x = inside.x0; x <= inside.x1; ++x)
            WorkPlane[PixelIndex(int(x), int(y))] = frame.pixel(int(x), int(y));
}

ColorValue DisplayColor(double value) {
    // Values are 255.0 or colour values below 2^24, so truncation to 32 bits is exact.
    const auto v = static_cast<std::int32_t>(value);
    const ColorValue b = static_cast<ColorValue>(v) & 0xFFu;
    return b | (b << 8) | (b << 16);
}

void DrawResultImage(const double* WorkPlane, ResultWriter& image) {
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            image.setPixel(x, y, DisplayColor(WorkPlane[PixelIndex(x, y)]));
}

}  // namespace plate
