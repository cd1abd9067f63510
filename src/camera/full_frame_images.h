// The frames at the source's own size as images for the window, made on the streaming thread of
// the full-size branch. A 1280 x 720 frame is 3.7 MB, 30 times a second: each is read once,
// straight from the mapped buffer, into an image whose memory the window has let go of (a few
// are kept and reused), so that no frame costs an allocation, page faults or a second pass. Where
// only the gray levels are read (the finder, the reader), the image holds them alone: a quarter of
// the bytes written, and no colour copy to convert later.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "video/full_frame.h"

namespace camera {

// Four bytes a pixel (blue, green, red, unused) into Format_RGB32 pixels, the unused byte made
// opaque, as Qt wants it.
void CopyOpaque(const std::uint8_t* in, quint32* out, std::size_t pixels);

// The Rec. 601 luma of width x height pixels of four bytes (blue, green, red, unused; rows
// `stride` bytes apart) into `out` (rows `outStride` bytes apart), by OpenCV's conversion as the
// finder's own (finder::ToGray), so that a frame's gray levels are the same whichever end makes
// them; on the calling thread, as the window keeps OpenCV.
void GrayOfBgrx(const std::uint8_t* in, std::size_t stride, int width, int height,
                std::uint8_t* out, std::size_t outStride);

class FullFrameImages {
  public:
    enum class Kind {
        Colour,  // Format_RGB32, the pixels themselves
        Gray,    // Format_Grayscale8, their gray levels (GrayOfBgrx)
    };

    // The width x height BGRx frame (rows `stride` bytes apart) as an image of `kind` at
    // plate::video::FullFrameSize: the pixels themselves, or reduced by area averaging above
    // 1920 x 1080 (a gray image is the gray of the reduced colours). Null when memory runs out.
    // One thread at a time.
    QImage take(const std::uint8_t* data, std::size_t stride, int width, int height,
                Kind kind = Kind::Colour);

  private:
    QImage unusedImage(int width, int height, QImage::Format format);

    std::vector<QImage> images_;       // reused once only this set holds them
    plate::video::FullFrame reduced_;  // a reduction's buffer, kept from frame to frame
};

}  // namespace camera
