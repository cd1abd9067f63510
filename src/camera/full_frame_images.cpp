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

QImage FullFrameImages::unusedImage(int width, int height) {
    for (QImage& image : images_)
        // Detached: no copy of it is left in the window, so it can be written over.
        if (image.width() == width && image.height() == height && image.isDetached()) return image;
    std::erase_if(images_, [&](const QImage& image) {
        return image.size() != QSize(width, height) && image.isDetached();
    });
    QImage image(width, height, QImage::Format_RGB32);
    if (!image.isNull() && images_.size() < KeptImages) images_.push_back(image);
    return image;
}

QImage FullFrameImages::take(const std::uint8_t* data, std::size_t stride, int width, int height) {
    const auto [w, h] = plate::video::FullFrameSize(width, height);
    QImage image = unusedImage(w, h);
    if (image.isNull()) return {};
    // The set's own copy shares the memory; writing through bits() must not detach from it.
    auto* pixels = reinterpret_cast<quint32*>(const_cast<uchar*>(image.constBits()));
    const std::size_t line = std::size_t(image.bytesPerLine()) / 4;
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
