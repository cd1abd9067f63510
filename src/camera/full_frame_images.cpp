#include "camera/full_frame_images.h"

#include <cstring>
#include <opencv2/imgproc.hpp>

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
    if (width <= 0 || height <= 0) return;
    const cv::Mat colour(height, width, CV_8UC4, const_cast<std::uint8_t*>(in), stride);
    cv::Mat gray(height, width, CV_8UC1, out, outStride);
    cv::cvtColor(colour, gray, cv::COLOR_BGRA2GRAY);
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
