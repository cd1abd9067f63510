// The byte shuffles of pixel_order.h, for processors with AVX2 (used only after the caller has
// checked for it). Each step loads and stores 16 bytes and stays within the row's samples.
#include <immintrin.h>

#include "picture/pixel_order.h"

#pragma GCC target("avx2")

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
    const __m128i widen =
        _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const int bytes = 3 * pixels;
    int x = 0;
    for (; 3 * x + 16 <= bytes; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colors + x), _mm_shuffle_epi8(in, widen));
    }
    return x;
}

}  // namespace plate::picture::avx2
