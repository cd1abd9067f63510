#include "camera/full_frame_images.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace camera {

namespace {

// Enough for the images the window holds at once (its recent pairs, a live run's frame) and one
// being filled; beyond that a frame gets an image of its own.
constexpr std::size_t KeptImages = 8;

}  // namespace

void CopyOpaque(const std::uint8_t* in, quint32* out, std::size_t pixels) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= pixels; i += 4)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + i),
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i)), opaque));
#endif
    for (; i < pixels; ++i) {
        quint32 value;
        std::memcpy(&value, in + 4 * i, 4);
        out[i] = value | 0xFF000000u;
    }
}

void GrayOfBgrx(const std::uint8_t* in, std::size_t stride, int width, int height,
                std::uint8_t* out, std::size_t outStride) {
    // OpenCV's weights in units of 2^-15 and its rounding: (3735 B + 19235 G + 9798 R + 2^14)
    // >> 15, the weights summing to 2^15. Its general conversion costs more than the frame's one
    // pass over 3.7 MB needs.
    constexpr int Blue = 3735, Green = 19235, Red = 9798, Shift = 15;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = in + std::size_t(y) * stride;
        std::uint8_t* target = out + std::size_t(y) * outStride;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i weights = _mm_setr_epi16(Blue, Green, Red, 0, Blue, Green, Red, 0);
        const __m128i half = _mm_set1_epi32(1 << (Shift - 1));
        // Four pixels' sums: each pixel's two products pairs of madd, added across.
        const auto four = [&](const std::uint8_t* pixels) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
            __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weights);
            __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weights);
            low = _mm_add_epi32(low, _mm_srli_epi64(low, 32));
            high = _mm_add_epi32(high, _mm_srli_epi64(high, 32));
            const __m128i sums = _mm_castps_si128(_mm_shuffle_ps(
                _mm_castsi128_ps(low), _mm_castsi128_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
            return _mm_srli_epi32(_mm_add_epi32(sums, half), Shift);
        };
        for (; x + 16 <= width; x += 16) {
            const std::uint8_t* pixels = row + std::size_t(x) * 4;
            const __m128i first = _mm_packs_epi32(four(pixels), four(pixels + 16));
            const __m128i second = _mm_packs_epi32(four(pixels + 32), four(pixels + 48));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x),
                             _mm_packus_epi16(first, second));
        }
#endif
        for (; x < width; ++x) {
            const std::uint8_t* pixel = row + std::size_t(x) * 4;
            target[x] = std::uint8_t(
                (Blue * pixel[0] + Green * pixel[1] + Red * pixel[2] + (1 << (Shift - 1))) >>
                Shift);
        }
    }
}

QImage FullFrameImages::unusedImage(int width, int height, QImage::Format format) {
    const auto fits = [&](const QImage& image) {
        return image.width() == width && image.height() == height && image.format() == format;
    };
    for (QImage& image : images_)
        // Detached: no copy of it is left in the window, so it can be written over.
        if (fits(image) && image.isDetached()) return image;
    std::erase_if(images_, [&](const QImage& image) { return !fits(image) && image.isDetached(); });
    QImage image(width, height, format);
    if (!image.isNull() && images_.size() < KeptImages) images_.push_back(image);
    return image;
}

QImage FullFrameImages::take(const std::uint8_t* data, std::size_t stride, int width, int height,
                             Kind kind) {
    const auto [w, h] = plate::video::FullFrameSize(width, height);
    const bool gray = kind == Kind::Gray;
    QImage image = unusedImage(w, h, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull()) return {};
    // The set's own copy shares the memory; writing through bits() must not detach from it.
    auto* bits = const_cast<uchar*>(image.constBits());
    const auto bytesPerLine = std::size_t(image.bytesPerLine());
    if (gray && w == width && h == height) {
        GrayOfBgrx(data, stride, w, h, bits, bytesPerLine);
        return image;
    }
    if (gray) {
        plate::video::TakeFullFrame(data, stride, width, height, reduced_);
        GrayOfBgrx(reduced_.pixels.data(), std::size_t(w) * 4, w, h, bits, bytesPerLine);
        return image;
    }
    auto* pixels = reinterpret_cast<quint32*>(bits);
    const std::size_t line = bytesPerLine / 4;
    if (w == width && h == height) {
        for (int y = 0; y < h; ++y)
            CopyOpaque(data + std::size_t(y) * stride, pixels + std::size_t(y) * line,
                       std::size_t(w));
        return image;
    }
    plate::video::TakeFullFrame(data, stride, width, height, reduced_);
    for (int y = 0; y < h; ++y)
        CopyOpaque(reduced_.pixels.data() + std::size_t(y) * w * 4, pixels + std::size_t(y) * line,
                   std::size_t(w));
    return image;
}

}  // namespace camera
