/*
 * Measures the gray levels of a box in two passes, since the second needs the finished mean, and
 * turns a deviation into the measurement's text. The running sums are rounded to double after each
 * element, so loop order and casts decide the last digits. Box corners are not checked against the
 * frame here.
 */
#include "app/region_statistics.h"

#include <cmath>

#include "plate/frame.h"

namespace app {

// Each expression is evaluated in extended precision and each stored value is a double, as in
// the engine.
RegionStatistics MeasureRegion(const double* GrayPlane, const PixelBox& box) {
    RegionStatistics result;
    double sum = 0.0;
    std::int64_t n = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            sum = static_cast<double>(static_cast<long double>(sum) +
                                      GrayPlane[plate::PixelIndex(x, y)]);
            ++n;
        }
    // A box whose end lies before its start holds no pixels; returning the zeroed result avoids a
    // division by zero.
    if (n == 0) return result;
    const double mean = static_cast<double>(static_cast<long double>(sum) / n);

    double squares = 0.0;
    n = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            const long double d =
                static_cast<long double>(GrayPlane[plate::PixelIndex(x, y)]) - mean;
            squares = static_cast<double>(squares + d * d);
            ++n;
        }
    // For levels 10 and 14 the mean is 12 and the squares add up to 4 + 4 = 8, so the variance is
    // 8 / 2 = 4 and the deviation 2.
    const double variance = static_cast<double>(static_cast<long double>(squares) / n);
    result.mean = mean;
    result.deviation = static_cast<double>(std::sqrt(static_cast<long double>(variance)));
    result.count = n;
    return result;
}

std::string MeasurementText(double deviation, const plate::ConversionSettings& settings) {
    return "Local mean standard=" + plate::FloatToStr(deviation, settings);
}

}  // namespace app
