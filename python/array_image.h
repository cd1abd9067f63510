// A picture held by someone else's array (a NumPy array of 8-bit samples), and the two forms the
// localizers read it in: a gray picture for the finder, and the 384 x 288 frame.
//
// Nothing here copies the caller's picture: its rows may lie anywhere (a slice of a larger frame,
// rows upwards), but the pixels of a row must lie side by side, each pixel's samples together
// (CheckLayout), so that every row is read where it lies. A layout that would have to be gathered
// pixel by pixel is refused, so that the caller sees the copy it would cost and makes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "finder/finder_picture.h"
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

    const std::uint8_t* row(int y) const { return data + std::ptrdiff_t(y) * rowStride; }
    std::size_t rowBytes() const { return std::size_t(width) * std::size_t(channels); }
    // Rows one after the other upwards in memory without overlapping: the whole picture is then
    // one strided matrix.
    bool rowsForward() const { return height == 1 || rowStride >= std::ptrdiff_t(rowBytes()); }
};

// Why the view's rows cannot be read where they lie (pixels apart within a row, or a pixel's
// samples apart or in an order of their own), or nothing when they can. A colour view whose
// three samples run backwards (numpy's image[..., ::-1]) is first turned into the same pixels
// read forwards in the other channel order: its rows are then packed as well.
std::optional<std::string> CheckLayout(ImageView& view);

// The gray picture the finder reads and what its pixels are in the picture's own: whole blocks of
// `scale` x `scale` pixels when the picture was averaged as it was read.
struct FinderGray {
    finder::GrayView view;
    int scale = 1;
};

// Converts pictures for the localizers; keeps its buffers from picture to picture. The views
// must have passed CheckLayout.
class ArrayImageReader {
  public:
    // The gray picture the finder reads, as plate-localize reads a file of these pixels (a PNG
    // file's, for colours): a gray picture's own levels, a colour picture's luma (Rec. 601,
    // OpenCV's rounding, as the reader converts a PNG's rows); averaged over whole blocks as the
    // rows are read when the picture is more than twice the finder's work size, otherwise read
    // where it lies when it is gray with its rows forwards. Valid until the next call.
    FinderGray gray(const ImageView& image);
    // The picture fitted to the frame by the reader of picture files' scaler, bit for bit the
    // frame of a file with these pixels. Throws picture::ImageError for a picture over the size
    // limits.
    void fitToFrame(const ImageView& image, ColorFrame& frame);

  private:
    finder::GrayPicture gray_;
    finder::FinderPicture averaged_;
    picture::RowScaler scaler_;
};

}  // namespace plate::python
