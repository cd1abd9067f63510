// The loops that every decoded row goes through: reordering its colour samples (the BMP file's
// blue, green, red into the decoders' red, green, blue, and those into the frame's colour values),
// weighting it into the sums of the frame rows it enters, and scaling those across. They use
// vector instructions where the processor has them, with the same results.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/frame_scaler.h"
#include "plate/frame.h"

namespace plate::picture {

// `pixels` samples of three bytes; `bgr` and `rgb` do not overlap.
void BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, int pixels);
void PackRgb(const std::uint8_t* rgb, ColorValue* colors, int pixels);

// sums[i] = weight * samples[i] (Set) or sums[i] += weight * samples[i] (Add), for `count`
// samples. The caller keeps the sums below 2^32.
void SetWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                    int count);
void AddWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                    int count);

// A direction's plan with the same number of taps for every frame pixel, the missing ones of
// weight 0, so that the loop over a pixel's taps runs the same way for every pixel.
struct EvenTaps {
    int perPixel = 0;
    std::vector<std::uint32_t> sampleOffsets;  // 3 * the tap's source, perPixel per frame pixel
    std::vector<double> weights;               // integers below 2^16, exact
};
EvenTaps MakeEvenTaps(const FlatPlan& plan);

// One frame row from the column sums of its decoded rows, three per decoded pixel: frame pixel x
// is the sum over its column taps of weight * sum, each channel rounded by `round`. One more sum
// after the row's last is read (and counts for nothing), so it must be there.
void ScaleAcross(const std::uint32_t* sums, const EvenTaps& columns, const FrameRounding& round,
                 ColorValue* frameRow);

// The other order, for a picture of few rows: one decoded row's samples scaled across by the
// column taps into FrameWidth x 3 sums, unrounded (below 2^24, as the column weights add up to at
// most 65,535).
void SumAcross(const std::uint8_t* samples, const EvenTaps& columns, std::uint32_t* sums);

// Whether the functions above use the vector kernels on this processor.
bool VectorRowKernels();

// The plain loops, whole rows; what the functions above use without AVX2 and for the pixels after
// the last whole vector.
namespace scalar {
void BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, int pixels);
void PackRgb(const std::uint8_t* rgb, ColorValue* colors, int pixels);
void SetWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                    int count);
void AddWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                    int count);
void ScaleAcross(const std::uint32_t* sums, const EvenTaps& columns, const FrameRounding& round,
                 ColorValue* frameRow);
}  // namespace scalar

// With AVX2 and FMA only: from the first pixel or sample on, as far as whole vectors go, giving the
// number done; ScaleAcross does the whole row.
namespace avx2 {
int BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, int pixels);
int PackRgb(const std::uint8_t* rgb, ColorValue* colors, int pixels);
int SetWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                   int count);
int AddWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                   int count);
void ScaleAcross(const std::uint32_t* sums, const EvenTaps& columns, const FrameRounding& round,
                 ColorValue* frameRow);
// What ScaleAcross hands over to the AVX2 file: the taps and the rounding as plain values.
void ScaleAcrossTaps(const std::uint32_t* sums, const std::uint32_t* offsets, const double* weights,
                     int perPixel, double denominator, double reciprocal, ColorValue* frameRow);
}  // namespace avx2

}  // namespace plate::picture
