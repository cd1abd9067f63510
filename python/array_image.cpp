#include "python/array_image.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "picture/rgb_image.h"
#include "picture/row_kernels.h"
#include "python/pixel_packing.h"

namespace plate::python {

namespace {

int GrayCode(const ImageView& image) {
    const bool bgr = image.order == ChannelOrder::Bgr;
    if (image.channels == 4) return bgr ? cv::COLOR_BGRA2GRAY : cv::COLOR_RGBA2GRAY;
    return bgr ? cv::COLOR_BGR2GRAY : cv::COLOR_RGB2GRAY;
}

// Row y's pixels, their channels in the view's order, packed into `out`.
void GatherRow(const ImageView& image, int y, std::uint8_t* out) {
    const std::uint8_t* pixel = image.at(0, y);
    const int channels = image.channels;
    for (int x = 0; x < image.width; ++x, pixel += image.pixelStride, out += channels)
        for (int c = 0; c < channels; ++c) out[c] = pixel[std::ptrdiff_t(c) * image.channelStride];
}

// Row y as red, green, blue into `out`, as a decoder delivers it.
void RgbRow(const ImageView& image, int y, std::uint8_t* out) {
    const std::uint8_t* pixel = image.at(0, y);
    if (image.channels == 3 && image.packedRows()) {
        // OpenCV's usual frames: the reader's own reordering kernel, or the row as it is.
        if (image.order == ChannelOrder::Bgr)
            picture::BgrToRgb(pixel, out, image.width);
        else
            std::copy(pixel, pixel + std::ptrdiff_t(image.width) * 3, out);
        return;
    }
    const std::ptrdiff_t step = image.pixelStride;
    if (image.channels == 1) {
        for (int x = 0; x < image.width; ++x, pixel += step, out += 3)
            out[0] = out[1] = out[2] = *pixel;
        return;
    }
    const std::ptrdiff_t c = image.channelStride;
    const std::ptrdiff_t red = image.order == ChannelOrder::Rgb ? 0 : 2 * c;
    const std::ptrdiff_t blue = image.order == ChannelOrder::Rgb ? 2 * c : 0;
    for (int x = 0; x < image.width; ++x, pixel += step, out += 3) {
        out[0] = pixel[red];
        out[1] = pixel[c];
        out[2] = pixel[blue];
    }
}

}  // namespace

bool ImageView::packedRows() const {
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * channels;
    return channelStride == 1 && pixelStride == channels && (height == 1 || rowStride >= rowBytes);
}

finder::GrayView ArrayImageReader::gray(const ImageView& image) {
    picture::CheckImageSize(image.width, image.height);
    const std::size_t rowBytes = std::size_t(image.width) * std::size_t(image.channels);
    if (image.channels == 1 && image.packedRows())
        return {image.data, image.width, image.height,
                image.height == 1 ? rowBytes : std::size_t(image.rowStride)};

    gray_.width = image.width;
    gray_.height = image.height;
    gray_.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    if (image.channels == 1) {
        for (int y = 0; y < image.height; ++y)
            GatherRow(image, y, gray_.pixels.data() + std::size_t(y) * std::size_t(image.width));
        return gray_.view();
    }
    const int type = CV_8UC(image.channels);
    if (image.packedRows()) {
        const cv::Mat colour(image.height, image.width, type, const_cast<std::uint8_t*>(image.data),
                             image.height == 1 ? rowBytes : std::size_t(image.rowStride));
        cv::Mat out(image.height, image.width, CV_8UC1, gray_.pixels.data());
        cv::cvtColor(colour, out, GrayCode(image));
        return gray_.view();
    }
    // Any other layout: a block of rows at a time, packed, then converted as a whole block (one
    // conversion per row would cost more than the copy).
    const int blockRows = int(std::max<std::size_t>(1, ChunkBytes / rowBytes));
    chunk_.resize(std::size_t(std::min(blockRows, image.height)) * rowBytes);
    for (int top = 0; top < image.height; top += blockRows) {
        const int rows = std::min(blockRows, image.height - top);
        for (int r = 0; r < rows; ++r) GatherRow(image, top + r, chunk_.data() + r * rowBytes);
        const cv::Mat colour(rows, image.width, type, chunk_.data());
        cv::Mat out(rows, image.width, CV_8UC1,
                    gray_.pixels.data() + std::size_t(top) * std::size_t(image.width));
        cv::cvtColor(colour, out, GrayCode(image));
    }
    return gray_.view();
}

void ArrayImageReader::fitToFrame(const ImageView& image, ColorFrame& frame) {
    picture::CheckImageSize(image.width, image.height);
    if (image.width == FrameWidth && image.height == FrameHeight && image.channels > 1 &&
        image.packedRows()) {
        // A frame already: pixel for pixel, as the scaler takes it, without the row in between.
        frame.resize(PlaneSize);
        for (int y = 0; y < FrameHeight; ++y)
            PackPixels(image.at(0, y), image.channels, image.order,
                       frame.data() + PixelIndex(0, y), FrameWidth);
        return;
    }
    scaler_.target(frame);
    scaler_.start({image.width, image.height, image.width, image.height, 1});
    for (int y = 0; y < image.height; ++y) {
        RgbRow(image, y, scaler_.rowBuffer());
        scaler_.rowDone();
    }
    scaler_.finish();
}

}  // namespace plate::python
