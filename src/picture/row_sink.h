// Where a decoder delivers a picture's rows, top to bottom, as it decodes them: into a whole
// picture, or straight into the frame's scaler so that memory does not grow with the picture.
#pragma once

#include <cstdint>

#include "picture/memory_gauge.h"
#include "picture/rgb_image.h"

namespace plate::picture {

// The size of a picture in its file, and of the rows the decoder delivers: smaller by
// `reduction` (rounded up) when the JPEG decoder reduces it, otherwise the same.
struct RowGeometry {
    int fileWidth = 0;
    int fileHeight = 0;
    int width = 0;
    int height = 0;
    int reduction = 1;
    // Samples per pixel of the rows delivered: 3 (red, green, blue), or 1 (gray) when the sink
    // takes gray rows and the decoder gives them (a JPEG's own luma, its colour conversion
    // skipped).
    int channels = 3;
};

class RowSink {
  public:
    virtual ~RowSink() = default;
    // Before the first row, once the size has passed CheckImageSize.
    virtual void start(const RowGeometry& geometry) = 0;
    // Whether gray rows are as welcome as colour ones; a decoder that can give them cheaper (the
    // JPEG decoder) then gives gray rows, and says so in the geometry's `channels`.
    virtual bool takesGray() const { return false; }
    // Where the next row's width * channels samples go, then that they are there.
    virtual std::uint8_t* rowBuffer() = 0;
    virtual void rowDone() = 0;
    // A decoder that has to hold the whole picture anyway (an interlaced PNG) hands it over
    // at once, after start(); by default row by row.
    virtual void whole(RgbImage&& image);
    // The bytes the sink's own buffers hold for the picture (0 from a sink that does not count).
    virtual std::size_t heldBytes() const { return 0; }

    // What the decoder held besides the file's bytes and the sink while it decoded into the sink:
    // the codec library's allocations and a whole-picture buffer of its own, as far as the decoder
    // counts them (the PNG decoder counts all of libpng's; the BMP decoder holds nothing more;
    // the JPEG decoder does not count libjpeg's, which its own limits bound).
    MemoryGauge decoderMemory;
};

// Collects the rows into a picture, reserving its memory at the start but touching it only as
// rows arrive: a file that claims a large size and then ends early costs only what it held.
class ImageSink : public RowSink {
  public:
    void start(const RowGeometry& geometry) override;
    std::uint8_t* rowBuffer() override { return image_.appendRow(); }
    void rowDone() override {}
    void whole(RgbImage&& image) override { image_ = std::move(image); }
    std::size_t heldBytes() const override { return image_.samples.capacity(); }

    const RowGeometry& geometry() const { return geometry_; }
    RgbImage take() { return std::move(image_); }
    // The picture with the file's size and the decoder's reduction that the geometry gave.
    DecodedImage takeDecoded();

  private:
    RowGeometry geometry_;
    RgbImage image_;
};

}  // namespace plate::picture
