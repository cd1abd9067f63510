// The measurement tool's arithmetic: population mean and standard deviation of the gray levels
// inside a box of GrayPlane.
#pragma once

#include <cstdint>
#include <string>

#include "plate/conversions.h"

namespace app {

// Columns x0 ... x1 and rows y0 ... y1, both ends included, inside the frame.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct RegionStatistics {
    double mean = 0.0;
    double deviation = 0.0;
    std::int64_t count = 0;
};

// Two passes over the box, rows top to bottom and columns left to right, each sum a double that
// takes one element at a time; divided by n, not n - 1.
RegionStatistics MeasureRegion(const double* GrayPlane, const PixelBox& box);

// "Local mean standard=" followed by the deviation in the general number format, written with
// the given decimal separator.
std::string MeasurementText(double deviation, const plate::ConversionSettings& settings = {});

}  // namespace app
