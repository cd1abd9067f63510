#include "plate/fast/result_image.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "plate/fast/simd/kernel_table.h"
#include "plate/result_image.h"

namespace plate::fast {

void DisplayColors(const double* WorkPlane, ColorValue* colors, SimdLevel level) {
    if (const auto kernel = KernelsOf(level).DisplayColors) return kernel(WorkPlane, colors);
    for (std::size_t i = 0; i < PlaneSize; ++i) colors[i] = DisplayColor(WorkPlane[i]);
}

void CopyWindow(const FrameReader& frame, const PixelWindow& window, double* WorkPlane) {
    const ColorValue* data = frame.frameData();
    if (!data) return plate::CopyWindow(frame, window, WorkPlane);
    const PixelWindow inside = window.clippedToFrame();
    for (auto y = inside.y0; y <= inside.y1; ++y) {
        const std::size_t first = PixelIndex(int(inside.x0), int(y));
        // Both window ends are inclusive, hence the + 1: x0 = 10 and x1 = 14 copy five pixels.
        // Each colour is converted to double as it is stored.
        std::copy(data + first, data + first + (inside.x1 - inside.x0 + 1), WorkPlane + first);
    }
}

void DrawResultImage(const double* WorkPlane, ResultWriter& image, SimdLevel level) {
    if (ColorValue* bitmap = image.frameBuffer()) {
        DisplayColors(WorkPlane, bitmap, level);
        return;
    }
    const PlaneArray<ColorValue> colors = NewPlaneArray<ColorValue>(PlaneSize);
    DisplayColors(WorkPlane, colors.get(), level);
    image.writeFrame(colors.get());
}

namespace {

// Fills `count` colours with `color`. The C library's wide-character fill does it with the
// processor's string instructions, which write whole cache lines of a bitmap that is long out
// of the caches without reading them first: about twice as fast as a plain loop here.
void FillColors(ColorValue* colors, std::size_t count, ColorValue color) {
    static_assert(sizeof(wchar_t) == sizeof(ColorValue));
    std::wmemset(reinterpret_cast<wchar_t*>(colors), static_cast<wchar_t>(color), count);
}

}  // namespace

void DrawResultWindows(const double* WorkPlane, const CandidateWindows& windows,
                       ResultWriter& image) {
    ColorValue* bitmap = image.frameBuffer();
    PlaneArray<ColorValue> colors;
    if (!bitmap) {
        colors = NewPlaneArray<ColorValue>(PlaneSize);
        bitmap = colors.get();
    }
    // Must come before the window loops, which overwrite parts of this background. Where the
    // windows overlap, a pixel is simply computed twice with the same result.
    FillColors(bitmap, PlaneSize, DisplayColor(NoEdgeValue));
    for (const PixelWindow& window : {windows.first, windows.second}) {
        const PixelWindow inside = window.clippedToFrame();
        for (auto y = inside.y0; y <= inside.y1; ++y)
            for (auto x = inside.x0; x <= inside.x1; ++x) {
                const std::size_t i = PixelIndex(int(x), int(y));
                bitmap[i] = DisplayColor(WorkPlane[i]);
            }
    }
    // Non-null only when the host gave no bitmap; otherwise the pixels are already in place.
    if (colors) image.writeFrame(colors.get());
}

}  // namespace plate::fast
