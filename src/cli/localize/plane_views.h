// Pictures of the engine's frames, planes and grids, for saving and for a person tuning the
// parameters.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/rgb_image.h"
#include "plate/frame.h"

namespace plate::cli {

// A 384 x 288 frame of colour values.
picture::RgbImage FrameImage(const ColorValue* frame);
ColorValue FrameColor(const picture::RgbImage& image, int x, int y);

// A plane of gray levels (luminance, normalized values, edge maps): each value rounded to the
// nearest integer and held to 0 ... 255, one byte per pixel.
std::vector<std::uint8_t> GrayView(const double* plane);

// The result image as it is displayed: each value's display colour (the low byte of its
// truncated value, as gray), one byte per pixel.
std::vector<std::uint8_t> DisplayView(const double* WorkPlane);

// A 48 x 36 grid of counts drawn over the frame, each block as 8 x 8 pixels, on a fixed scale
// from 0 (black) through blue, red and yellow to 64, the most a block can hold (white), so that
// pictures of different runs compare.
picture::RgbImage HeatMapView(const std::int32_t* grid);
// The colour of one count on that scale.
void HeatColor(std::int32_t count, std::uint8_t* rgb);

}  // namespace plate::cli
