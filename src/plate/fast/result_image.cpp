#include "plate/fast/result_image.h"

#include <memory>

#include "plate/fast/simd/entry_points.h"
#include "plate/result_image.h"

namespace plate::fast {

void DisplayColors(const double* WorkPlane, ColorValue* colors, SimdLevel level) {
    switch (level) {
        case SimdLevel::Scalar: break;
        case SimdLevel::Avx2: return avx2::DisplayColors(WorkPlane, colors);
        case SimdLevel::Avx512: return avx512::DisplayColors(WorkPlane, colors);
    }
    for (std::size_t i = 0; i < PlaneSize; ++i) colors[i] = DisplayColor(WorkPlane[i]);
}

void DrawResultImage(const double* WorkPlane, ResultWriter& image, SimdLevel level) {
    if (ColorValue* bitmap = image.frameBuffer()) {
        DisplayColors(WorkPlane, bitmap, level);
        return;
    }
    const std::unique_ptr<ColorValue[]> colors(new ColorValue[PlaneSize]);
    DisplayColors(WorkPlane, colors.get(), level);
    image.writeFrame(colors.get());
}

}  // namespace plate::fast
