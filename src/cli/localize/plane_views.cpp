/*
 * Converts 384 x 288 frames and planes, and the coarser block grids, to 8-bit pixels. The inputs
 * are bare pointers with no length, so each must address a complete frame, plane or grid. Gray
 * views come back as plain byte vectors and colour ones as RGB images; the heat map takes each
 * pixel's colour from HeatColor.
 */
#include "cli/localize/plane_views.h"

#include <algorithm>
#include <cmath>

#include "plate/result_image.h"

namespace plate::cli {

picture::RgbImage FrameImage(const ColorValue* frame) {
    picture::RgbImage image(FrameWidth, FrameHeight);
    for (std::size_t i = 0; i < PlaneSize; ++i) {
        image.samples[3 * i] = static_cast<std::uint8_t>(RedOf(frame[i]));
        image.samples[3 * i + 1] = static_cast<std::uint8_t>(GreenOf(frame[i]));
        image.samples[3 * i + 2] = static_cast<std::uint8_t>(BlueOf(frame[i]));
    }
    return image;
}

ColorValue FrameColor(const picture::RgbImage& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return MakeColor(p[0], p[1], p[2]);
}

// Clamping comes before the cast because converting an out-of-range double to a byte is undefined:
// -3 gives 0, 300 gives 255, and 127.5 rounds away from zero to 128.
std::vector<std::uint8_t> GrayView(const double* plane) {
    std::vector<std::uint8_t> grays(PlaneSize);
    for (std::size_t i = 0; i < PlaneSize; ++i) {
        const double v = plane[i];
        // NaN cannot come from the engine, but would otherwise be undefined to convert.
        grays[i] =
            std::isnan(v) ? 0 : static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
    }
    return grays;
}

// One channel is enough, as the display colour is gray.
std::vector<std::uint8_t> DisplayView(const double* WorkPlane) {
    std::vector<std::uint8_t> grays(PlaneSize);
    for (std::size_t i = 0; i < PlaneSize; ++i)
        grays[i] = static_cast<std::uint8_t>(RedOf(DisplayColor(WorkPlane[i])));
    return grays;
}

void HeatColor(std::int32_t count, std::uint8_t* rgb) {
    struct Stop {
        double at;
        double r, g, b;
    };
    static constexpr Stop Stops[] = {
        {0, 0, 0, 0}, {16, 0, 0, 255}, {32, 255, 0, 0}, {48, 255, 255, 0}, {64, 255, 255, 255}};
    const double v = std::clamp<double>(count, 0, 64);
    // Stops at the last pair, so Stops[i + 1] stays valid at 64. A count of 24 falls between 16
    // and 32: t is 0.5, giving 128, 0, 128.
    std::size_t i = 0;
    while (i + 2 < std::size(Stops) && v > Stops[i + 1].at) ++i;
    const Stop& a = Stops[i];
    const Stop& b = Stops[i + 1];
    const double t = (v - a.at) / (b.at - a.at);
    rgb[0] = static_cast<std::uint8_t>(std::lround(a.r + (b.r - a.r) * t));
    rgb[1] = static_cast<std::uint8_t>(std::lround(a.g + (b.g - a.g) * t));
    rgb[2] = static_cast<std::uint8_t>(std::lround(a.b + (b.b - a.b) * t));
}

// Integer division finds the block: pixel (17, 9) takes block (2, 1).
picture::RgbImage HeatMapView(const std::int32_t* grid) {
    picture::RgbImage image(FrameWidth, FrameHeight);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            HeatColor(grid[BlockIndex(x / BlockSize, y / BlockSize)], image.at(x, y));
    return image;
}

}  // namespace plate::cli
