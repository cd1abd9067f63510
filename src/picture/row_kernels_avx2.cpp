// The loops of row_kernels.h for processors with AVX2 and FMA (called only after the caller has
// checked for them); the build compiles this file alone with -mavx2 -mfma. Every step stays
// within the row's samples. Nothing here calls an inline function of another header (a
// vector's data(), FrameRounding's getters): its copy compiled here for AVX2 could be the one
// the linker keeps for the whole program, and run on a processor without AVX2.
#include <immintrin.h>

#include "picture/row_kernels.h"

namespace plate::picture::avx2 {

int BgrToRgb(const std::uint8_t* bgr, std::uint8_t* rgb, int pixels) {
    // Five pixels a step, each turned around; the sixteenth byte is the next pixel's first,
    // written as it was and overwritten by the next step.
    const __m128i turn = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    const int bytes = 3 * pixels;
    int x = 0;
    for (; 3 * x + 16 <= bytes; x += 5) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * x), _mm_shuffle_epi8(in, turn));
    }
    return x;
}

int PackRgb(const std::uint8_t* rgb, ColorValue* colors, int pixels) {
    // Four pixels a step, each widened to four bytes with a zero on top (the colour value's
    // red, green, blue from the low byte up).
    const __m128i widen = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const int bytes = 3 * pixels;
    int x = 0;
    for (; 3 * x + 16 <= bytes; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colors + x), _mm_shuffle_epi8(in, widen));
    }
    return x;
}

namespace {

// Eight samples widened to 32 bits and multiplied by the weight.
__m256i Weighted(const std::uint8_t* samples, __m256i weight) {
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples));
    return _mm256_mullo_epi32(_mm256_cvtepu8_epi32(eight), weight);
}

}  // namespace

int SetWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                   int count) {
    const __m256i w = _mm256_set1_epi32(int(weight));
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), Weighted(samples + i, w));
    return i;
}

int AddWeightedRow(const std::uint8_t* samples, std::uint32_t weight, std::uint32_t* sums,
                   int count) {
    const __m256i w = _mm256_set1_epi32(int(weight));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* out = reinterpret_cast<__m256i*>(sums + i);
        _mm256_storeu_si256(out,
                            _mm256_add_epi32(_mm256_loadu_si256(out), Weighted(samples + i, w)));
    }
    return i;
}

namespace {

// One frame pixel: its taps' sums (three, and the next one, which is not used) as four doubles.
// The sums are below 2^24 and the weights below 2^16, so every product and every total is an
// integer below 2^40, exact in a double: the totals are those of 64-bit integers, and the
// rounding repeats FrameRounding's steps on them.
template <int Taps>
void ScaleAcrossWith(const std::uint32_t* sums, const std::uint32_t* offsets, const double* weights,
                     int taps, double roundingDenominator, double roundingReciprocal,
                     ColorValue* frameRow) {
    const int perPixel = Taps > 0 ? Taps : taps;
    const __m256d two = _mm256_set1_pd(2.0);
    const __m256d denominator = _mm256_set1_pd(roundingDenominator);
    const __m256d reciprocal = _mm256_set1_pd(roundingReciprocal);
    const __m256d lift = _mm256_set1_pd(0x1p-40);
    const __m128i lowBytes =
        _mm_setr_epi8(0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    for (int x = 0; x < FrameWidth; ++x, offsets += perPixel, weights += perPixel) {
        // Fused multiply-adds of integers whose results are exact: no rounding to differ.
        __m256d total = _mm256_setzero_pd();
        for (int t = 0; t < perPixel; ++t) {
            const __m128i four =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + offsets[t]));
            total =
                _mm256_fmadd_pd(_mm256_cvtepi32_pd(four), _mm256_broadcast_sd(weights + t), total);
        }
        // 2 v + d is exact too; the product with the reciprocal and the lift are rounded one at
        // a time, as FrameRounding rounds them.
        const __m256d q = _mm256_add_pd(
            _mm256_mul_pd(_mm256_fmadd_pd(two, total, denominator), reciprocal), lift);
        const __m128i channels = _mm_shuffle_epi8(_mm256_cvttpd_epi32(q), lowBytes);
        frameRow[x] = ColorValue(_mm_cvtsi128_si32(channels));
    }
}

}  // namespace

void ScaleAcrossTaps(const std::uint32_t* sums, const std::uint32_t* offsets, const double* weights,
                     int perPixel, double denominator, double reciprocal, ColorValue* frameRow) {
    // The usual counts with the loop over the taps unrolled.
    switch (perPixel) {
        case 1:
            return ScaleAcrossWith<1>(sums, offsets, weights, perPixel, denominator, reciprocal,
                                      frameRow);
        case 2:
            return ScaleAcrossWith<2>(sums, offsets, weights, perPixel, denominator, reciprocal,
                                      frameRow);
        case 3:
            return ScaleAcrossWith<3>(sums, offsets, weights, perPixel, denominator, reciprocal,
                                      frameRow);
        case 4:
            return ScaleAcrossWith<4>(sums, offsets, weights, perPixel, denominator, reciprocal,
                                      frameRow);
        default:
            return ScaleAcrossWith<0>(sums, offsets, weights, perPixel, denominator, reciprocal,
                                      frameRow);
    }
}

}  // namespace plate::picture::avx2
