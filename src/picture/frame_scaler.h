// Fitting a picture of any size to the 384 x 288 frame, and mapping frame pixels back to it.
//
// Each direction is scaled on its own (the aspect ratio is not kept, as a camera preview does
// not keep it). Frame pixel d of a direction of n source pixels and m frame pixels covers the
// source interval [d n / m, (d + 1) n / m):
//   - n = m: the source pixel itself (a 384 x 288 picture is used pixel for pixel);
//   - n > m: the area average of the source pixels, each weighted by how much of it the interval
//     covers (box filter);
//   - n < m: linear interpolation between the two source pixel centres around the interval's
//     centre (d + 1/2) n / m - 1/2, held at the first and last pixel beyond them.
// The two directions' weights multiply. Every weight is an exact fraction, the sums are formed
// in integers, and each channel is rounded once, to the nearest integer, halves upwards.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/rgb_image.h"
#include "plate/frame.h"
#include "plate/result_image.h"

namespace plate::picture {

// Source pixel `source` enters with weight / denominator of the plan.
struct AxisTap {
    int source = 0;
    std::uint32_t weight = 0;
};

// The taps of every frame pixel along one direction.
struct AxisPlan {
    std::uint64_t denominator = 1;
    std::vector<std::vector<AxisTap>> taps;  // one list per frame pixel
};
// `sourceLength` is the picture's own length. With `reduction` r > 1 the taps index a decoding
// reduced by the decoder's DCT scaling to ceil(sourceLength / r) pixels, decoded pixel j standing
// for the picture's pixels [j r, (j + 1) r), the last one for fewer when the length is not a
// multiple of r: the weights are still the covered area in the picture's own pixels, so the
// frame pixel still averages exactly the part of the picture it covers. Only for shrinking.
AxisPlan PlanAxis(int sourceLength, int frameLength, int reduction = 1);

// The taps of all frame pixels of a direction in one array, for the inner loops.
struct FlatPlan {
    std::uint64_t denominator = 1;
    std::vector<std::uint32_t> first;  // frame pixel d uses taps[first[d] ... first[d + 1])
    std::vector<AxisTap> taps;
};
FlatPlan Flatten(const AxisPlan& plan);

// The frame for a picture: its colours at 384 x 288, row-major.
ColorFrame ScaleToFrame(const RgbImage& image);
// The same for a picture decoded at a reduced scale; `decoded.pixels` is the reduced picture.
ColorFrame ScaleToFrame(const DecodedImage& decoded);

// The pixels of a picture of width x height that a non-empty window of frame pixels covers.
PixelWindow FootprintInImage(const PixelWindow& frameWindow, int width, int height);

}  // namespace plate::picture
