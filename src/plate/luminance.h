// Luminance conversion: the grabbed frame -> gray levels in WorkPlane, copied into GrayPlane.
#pragma once

#include <cstdint>

#include "plate/frame.h"
#include "plate/run_host.h"

namespace plate {

inline constexpr std::size_t ColorBufferBytes = PlaneSize * 4;

// L = R x 0.299 + G x 0.587 + B x 0.114 + 0.5, added left to right in extended precision and
// stored as a double; 0.5 <= L <= 255.5.
double Luminance(unsigned red, unsigned green, unsigned blue);

// For each pixel, rows outer: read its colour, store it as blue, green, red into bytes 0, 1, 2
// of its ColorBuffer cell, read them back, and write the luminance into WorkPlane and GrayPlane.
void ConvertLuminance(const FrameReader& frame, std::uint8_t* ColorBuffer, double* WorkPlane,
                      double* GrayPlane);

}  // namespace plate
