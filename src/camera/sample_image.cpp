/*
 * Turns a GStreamer sample into a QImage in stages: the caps and buffer are checked, the buffer is
 * mapped for reading, and its rows are copied one by one into memory that the image owns. A stage
 * that fails returns a null image. The mapping lasts until the function returns, so the row
 * pointers stay valid during the copy.
 */
#include "camera/sample_image.h"

#include <gst/video/video.h>

#include "camera/full_frame_images.h"

namespace camera {

namespace {

// Maps a video buffer for reading and unmaps it on every way out.
class MappedFrame {
  public:
    MappedFrame(GstVideoInfo* info, GstBuffer* buffer)
        : mapped_(gst_video_frame_map(&frame_, info, buffer, GST_MAP_READ)) {}
    ~MappedFrame() {
        if (mapped_) gst_video_frame_unmap(&frame_);
    }
    MappedFrame(const MappedFrame&) = delete;
    MappedFrame& operator=(const MappedFrame&) = delete;

    bool mapped() const { return mapped_; }
    const guint8* row(int y) const {
        return static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame_, 0)) +
               static_cast<std::ptrdiff_t>(y) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, 0);
    }

  private:
    // Must stay declared before mapped_: members are initialised in declaration order, and
    // mapped_'s initialiser fills this one through gst_video_frame_map. In the other order the {}
    // would wipe the finished mapping.
    GstVideoFrame frame_{};
    bool mapped_;
};

}  // namespace

QImage SampleToImage(GstSample* sample) {
    if (!sample) return {};
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer) return {};
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps)) return {};
    if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx) return {};

    const MappedFrame frame(&info, buffer);
    if (!frame.mapped()) return {};
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < height; ++y)
        CopyOpaque(frame.row(y), reinterpret_cast<quint32*>(image.scanLine(y)),
                   static_cast<std::size_t>(width));
    return image;
}

}  // namespace camera
