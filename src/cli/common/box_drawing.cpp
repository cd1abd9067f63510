/*
 * Draws a box outline pixel by pixel and tests each pixel against the image bounds, so a box may
 * lie partly or wholly outside.
 */
#include "cli/common/box_drawing.h"

#include <algorithm>

namespace plate::cli {

void DrawOutline(picture::RgbImage& image, const Box& box, const std::uint8_t rgb[3],
                 int thickness) {
    // The far corners become the last pixels inside. For x from 10 to 20 and thickness 2, the
    // vertical lines are at 10 and 19, then at 9 and 20.
    const int x0 = box.x0, y0 = box.y0, x1 = box.x1 - 1, y1 = box.y1 - 1;
    const auto put = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
        std::copy(rgb, rgb + 3, image.at(x, y));
    };
    for (int t = 0; t < thickness; ++t) {
        for (int x = x0 - t; x <= x1 + t; ++x) put(x, y0 - t), put(x, y1 + t);
        for (int y = y0 - t; y <= y1 + t; ++y) put(x0 - t, y), put(x1 + t, y);
    }
}

}  // namespace plate::cli
