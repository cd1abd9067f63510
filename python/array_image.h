// A picture held by someone else's array (a NumPy array of 8-bit samples, any strides), and the two
// forms the localizers read it in: a gray picture at its own size, and the 384 x 288 frame.
//
// Nothing here copies the whole picture: a gray picture whose pixels lie side by side is read
// where it is, a colour picture goes through OpenCV's colour conversion straight from its rows,
// and any other layout is gathered a few rows at a time (at most ChunkBytes) into a buffer that
// the reader keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "finder/gray_picture.h"
#include "finder/gray_view.h"
#include "picture/row_scaler.h"
#include "plate/frame.h"

namespace plate::python {

// The order of a colour picture's first three samples; a fourth (alpha) is ignored.
enum class ChannelOrder { Bgr, Rgb };

struct ImageView {
    const std::uint8_t* data = nullptr;  // sample 0 of pixel (0, 0)
    int width = 0;
    int height = 0;
    int channels = 1;  // 1 (gray), 3 or 4
    // Bytes from one row, pixel or channel to the next; any value, negative and 0 included.
    std::ptrdiff_t rowStride = 0;
    std::ptrdiff_t pixelStride = 1;
    std::ptrdiff_t channelStride = 1;
    ChannelOrder order = ChannelOrder::Bgr;

    const std::uint8_t* at(int x, int y) const {
        return data + std::ptrdiff_t(y) * rowStride + std::ptrdiff_t(x) * pixelStride;
    }
    // Rows of packed pixels: channelStride 1, pixelStride = channels, rows one after the other
    // upwards in memory without overlapping.
    bool packedRows() const;
};

// The most a gathered block of rows takes.
inline constexpr std::size_t ChunkBytes = std::size_t{1} << 18;

// Converts pictures for the localizers; keeps its buffers from picture to picture.
class ArrayImageReader {
  public:
    // The picture's luma (Rec. 601, OpenCV's rounding, as the finder's own conversion of a
    // decoded file): the view's own pixels when they are gray and side by side, otherwise the
    // reader's buffer. Valid until the next call.
    finder::GrayView gray(const ImageView& image);
    // The picture fitted to the frame by the reader of picture files' scaler, bit for bit the
    // frame of a file with these pixels. Throws picture::ImageError for a picture over the size
    // limits.
    void fitToFrame(const ImageView& image, ColorFrame& frame);

  private:
    finder::GrayPicture gray_;
    std::vector<std::uint8_t> chunk_;
    picture::RowScaler scaler_;
};

}  // namespace plate::python
