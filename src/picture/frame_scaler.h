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

// A frame sum v over its denominator d (the product of the two directions' denominators),
// rounded to the nearest integer, halves upwards: floor((2v + d) / (2d)), without an integer
// division per channel. With q = (2v + d) / (2d) <= 256 and 2d < 2^33 (d is the
// product of two denominators of at most 65,535), q is either an integer or at least 2^-33 below
// the next one. Both operands are exact in a double (2v + d < 2^42), and the product with the
// rounded reciprocal is within 2^-44 of q, so adding 2^-40 lifts an integer q that came out
// just below itself back to it while a q below an integer stays below it: the floor is exact.
class FrameRounding {
  public:
    explicit FrameRounding(std::uint64_t denominator)
        : d_(double(denominator)), reciprocal_(1.0 / (2.0 * double(denominator))) {}
    unsigned operator()(std::uint64_t v) const {
        return unsigned((2.0 * double(v) + d_) * reciprocal_ + 0x1p-40);
    }
    // For vector code that repeats the same steps.
    double denominator() const { return d_; }
    double reciprocal() const { return reciprocal_; }

  private:
    double d_, reciprocal_;
};

// The frame for a picture: its colours at 384 x 288, row-major.
ColorFrame ScaleToFrame(const RgbImage& image);
// The same for a picture decoded at a reduced scale; `decoded.pixels` is the reduced picture.
ColorFrame ScaleToFrame(const DecodedImage& decoded);
// The same into a frame that already has its storage (a job's frame, reused from picture to
// picture): nothing allocated, nothing cleared first.
void ScaleToFrame(const DecodedImage& decoded, ColorFrame& frame);

// The pixels of a picture of width x height that a non-empty window of frame pixels covers.
PixelWindow FootprintInImage(const PixelWindow& frameWindow, int width, int height);

}  // namespace plate::picture
