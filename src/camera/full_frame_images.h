// The frames at the source's own size as images for the window, made on the streaming thread of
// the full-size branch. A 1280 x 720 frame is 3.7 MB, 30 times a second: each is copied once,
// straight from the mapped buffer, into an image whose memory the window has let go of (a few
// are kept and reused), so that no frame costs an allocation, page faults or a second pass.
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

class FullFrameImages {
  public:
    // The width x height BGRx frame (rows `stride` bytes apart) as a Format_RGB32 image at
    // plate::video::FullFrameSize: the pixels themselves, or reduced by area averaging above
    // 1920 x 1080. Null when memory runs out. One thread at a time.
    QImage take(const std::uint8_t* data, std::size_t stride, int width, int height);

  private:
    QImage unusedImage(int width, int height);

    std::vector<QImage> images_;       // reused once only this set holds them
    plate::video::FullFrame reduced_;  // a reduction's buffer, kept from frame to frame
};

}  // namespace camera
