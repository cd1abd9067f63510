#include "cli/evaluate/evaluation_thumbnail.h"

#include <algorithm>

#include "cli/common/box_drawing.h"

namespace plate::cli {

namespace {

void DrawFrame(picture::RgbImage& image, double scaleX, double scaleY, int x0, int y0, int x1,
               int y1, const std::uint8_t colour[3], int thickness) {
    const int a = std::clamp(int(x0 * scaleX), 0, image.width - 1);
    const int b = std::clamp(int(y0 * scaleY), 0, image.height - 1);
    const int c = std::clamp(int(x1 * scaleX), a + 1, image.width) - 1;
    const int d = std::clamp(int(y1 * scaleY), b + 1, image.height) - 1;
    DrawOutline(image, {a, b, c + 1, d + 1}, colour, thickness);
}

}  // namespace

picture::RgbImage Thumbnail(const picture::RgbImage& pixels, int fileWidth, int fileHeight,
                            const std::optional<Box>& truth,
                            const std::vector<Box>& plates) {
    const int width = std::max(1, std::min(ThumbnailWidth, pixels.width));
    const int height = std::max(1, int(double(pixels.height) * width / pixels.width));
    picture::RgbImage image(width, height);
    for (int y = 0; y < height; ++y) {
        const int sy = std::min(pixels.height - 1, int(double(y) * pixels.height / height));
        for (int x = 0; x < width; ++x) {
            const int sx = std::min(pixels.width - 1, int(double(x) * pixels.width / width));
            std::copy(pixels.at(sx, sy), pixels.at(sx, sy) + 3, image.at(x, y));
        }
    }
    const double scaleX = double(width) / fileWidth, scaleY = double(height) / fileHeight;
    for (std::size_t i = plates.size(); i-- > 0;)
        DrawFrame(image, scaleX, scaleY, plates[i].x0, plates[i].y0, plates[i].x1, plates[i].y1,
                  FoundColour, i == 0 ? 2 : 1);
    if (truth)
        DrawFrame(image, scaleX, scaleY, truth->x0, truth->y0, truth->x1, truth->y1, TruthColour,
                  1);
    return image;
}

}  // namespace plate::cli
