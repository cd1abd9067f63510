/*
 * Reduces each pixel to one weighted gray value, taking its colour through the byte cells of
 * ColorBuffer on the way to the two planes.
 */
#include "plate/luminance.h"

namespace plate {

namespace {
// The coefficients are double constants, widened to extended precision in the expression.
constexpr double RedWeight = 0.299;
constexpr double GreenWeight = 0.587;
constexpr double BlueWeight = 0.114;
}  // namespace

double Luminance(unsigned red, unsigned green, unsigned blue) {
    // The sum is rounded to double only once, on return. Adding 0.5 does not cut the fraction off:
    // red 100 with no green or blue gives 29.9 + 0.5 = 30.4.
    const long double sum = static_cast<long double>(red) * RedWeight +
                            static_cast<long double>(green) * GreenWeight +
                            static_cast<long double>(blue) * BlueWeight + 0.5L;
    return static_cast<double>(sum);
}

void ConvertLuminance(const FrameReader& frame, std::uint8_t* ColorBuffer, double* WorkPlane,
                      double* GrayPlane) {
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x) {
            const ColorValue c = frame.pixel(x, y);
            const std::size_t i = PixelIndex(x, y);
            // Cells are four bytes wide, so pixel 2 starts at byte 8. The fourth byte is not
            // written here and keeps what it held.
            std::uint8_t* cell = ColorBuffer + i * 4;
            cell[2] = static_cast<std::uint8_t>(RedOf(c));
            cell[1] = static_cast<std::uint8_t>(GreenOf(c));
            cell[0] = static_cast<std::uint8_t>(BlueOf(c));
            WorkPlane[i] = Luminance(cell[2], cell[1], cell[0]);
            GrayPlane[i] = WorkPlane[i];
        }
    }
}

}  // namespace plate
