#include "python/pixel_packing.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PLATE_PYTHON_SSSE3 1
#endif

namespace plate::python {

namespace {

// Where red, green and blue lie among a pixel's samples.
struct Offsets {
    int red, green, blue;
};
Offsets OffsetsOf(ChannelOrder order) {
    return order == ChannelOrder::Rgb ? Offsets{0, 1, 2} : Offsets{2, 1, 0};
}

#ifdef PLATE_PYTHON_SSSE3
bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Four pixels of `channels` samples (16 bytes read, the last 4 unused for 3 channels) into four
// colour values; as many pixels as whole groups of four go while the load stays inside the row.
__attribute__((target("ssse3"))) int PackVector(const std::uint8_t* samples, int channels,
                                                Offsets at, ColorValue* colors, int pixels) {
    const char z = char(0x80);  // pshufb writes 0 for an index with the high bit set
    const auto index = [&](int pixel, int offset) { return char(pixel * channels + offset); };
    const __m128i shuffle =
        _mm_setr_epi8(index(0, at.red), index(0, at.green), index(0, at.blue), z,  //
                      index(1, at.red), index(1, at.green), index(1, at.blue), z,  //
                      index(2, at.red), index(2, at.green), index(2, at.blue), z,  //
                      index(3, at.red), index(3, at.green), index(3, at.blue), z);
    int x = 0;
    for (; x * channels + 16 <= pixels * channels; x += 4) {  // the load stays inside the row
        const __m128i in =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + x * channels));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colors + x), _mm_shuffle_epi8(in, shuffle));
    }
    return x;
}

// Four colour values into twelve samples (a 16-byte store whose last 4 bytes the next group or
// the plain loop overwrites); as many pixels as whole groups go while the store stays inside.
__attribute__((target("ssse3"))) int UnpackVector(const ColorValue* colors, Offsets at,
                                                  std::uint8_t* samples, int pixels) {
    char order[16];
    for (int i = 0; i < 16; ++i) order[i] = char(0x80);
    for (int p = 0; p < 4; ++p) {
        order[3 * p + at.red] = char(4 * p);
        order[3 * p + at.green] = char(4 * p + 1);
        order[3 * p + at.blue] = char(4 * p + 2);
    }
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(order));
    int x = 0;
    for (; 3 * x + 16 <= 3 * pixels; x += 4) {  // the store stays inside the samples
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + 3 * x),
                         _mm_shuffle_epi8(in, shuffle));
    }
    return x;
}
#endif

}  // namespace

namespace scalar {

void PackPixels(const std::uint8_t* samples, int channels, ChannelOrder order, ColorValue* colors,
                int pixels) {
    const Offsets at = OffsetsOf(order);
    for (int x = 0; x < pixels; ++x, samples += channels)
        colors[x] = MakeColor(samples[at.red], samples[at.green], samples[at.blue]);
}

void UnpackColors(const ColorValue* colors, ChannelOrder order, std::uint8_t* samples, int pixels) {
    const Offsets at = OffsetsOf(order);
    for (int x = 0; x < pixels; ++x, samples += 3) {
        samples[at.red] = std::uint8_t(RedOf(colors[x]));
        samples[at.green] = std::uint8_t(GreenOf(colors[x]));
        samples[at.blue] = std::uint8_t(BlueOf(colors[x]));
    }
}

}  // namespace scalar

void PackPixels(const std::uint8_t* samples, int channels, ChannelOrder order, ColorValue* colors,
                int pixels) {
    int done = 0;
#ifdef PLATE_PYTHON_SSSE3
    if (HasSsse3()) done = PackVector(samples, channels, OffsetsOf(order), colors, pixels);
#endif
    scalar::PackPixels(samples + std::ptrdiff_t(done) * channels, channels, order, colors + done,
                       pixels - done);
}

void UnpackColors(const ColorValue* colors, ChannelOrder order, std::uint8_t* samples, int pixels) {
    int done = 0;
#ifdef PLATE_PYTHON_SSSE3
    if (HasSsse3()) done = UnpackVector(colors, OffsetsOf(order), samples, pixels);
#endif
    scalar::UnpackColors(colors + done, order, samples + std::ptrdiff_t(done) * 3, pixels - done);
}

}  // namespace plate::python
