#include "python/array_image.h"

#include <algorithm>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "finder/work_image.h"
#include "picture/image_error.h"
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

// Row y as red, green, blue into `out`, as a decoder delivers it.
void RgbRow(const ImageView& image, int y, std::uint8_t* out) {
    const std::uint8_t* pixel = image.row(y);
    const bool bgr = image.order == ChannelOrder::Bgr;
    if (image.channels == 3) {
        // OpenCV's usual frames: the reader's own reordering kernel, or the row as it is.
        if (bgr)
            picture::BgrToRgb(pixel, out, image.width);
        else
            std::memcpy(out, pixel, image.rowBytes());
        return;
    }
    if (image.channels == 1) {
        for (int x = 0; x < image.width; ++x, out += 3) out[0] = out[1] = out[2] = pixel[x];
        return;
    }
    const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
    for (int x = 0; x < image.width; ++x, pixel += 4, out += 3) {
        out[0] = pixel[red];
        out[1] = pixel[1];
        out[2] = pixel[blue];
    }
}

}  // namespace

std::optional<std::string> CheckLayout(ImageView& view) {
    // Sizes of 1 leave their strides meaningless (NumPy gives them any value).
    if (view.channels == 1) view.channelStride = 1;
    if (view.channels == 3 && view.channelStride == -1 &&
        (view.width == 1 || view.pixelStride == 3)) {
        // image[..., ::-1]: blue, green, red read backwards are red, green, blue read forwards
        // from the pixel's first byte.
        view.data -= 2;
        view.channelStride = 1;
        view.order = view.order == ChannelOrder::Bgr ? ChannelOrder::Rgb : ChannelOrder::Bgr;
    }
    if (view.width == 1) view.pixelStride = view.channels;
    if (view.channelStride != 1)
        return "its samples lie " + std::to_string(view.channelStride) +
               " bytes apart within a pixel, not 1";
    if (view.pixelStride != view.channels)
        return "its pixels lie " + std::to_string(view.pixelStride) +
               " bytes apart within a row, not " + std::to_string(view.channels);
    return std::nullopt;
}

FinderGray ArrayImageReader::gray(const ImageView& image) {
    picture::CheckImageSize(image.width, image.height);
    const int width = image.width, height = image.height;
    if (finder::WholeBlockSide(width, height) > 1) {
        // As the command line's reader for the finder averages a large file's rows: gray rows as
        // they are, colour rows by their luma first (as it converts a PNG's or a BMP's rows).
        finder::FinderRowSink sink(averaged_);
        picture::RowGeometry geometry;
        geometry.fileWidth = geometry.width = width;
        geometry.fileHeight = geometry.height = height;
        geometry.channels = image.channels == 1 ? 1 : 3;
        sink.start(geometry);
        for (int y = 0; y < height; ++y) {
            if (image.channels == 1)
                std::memcpy(sink.rowBuffer(), image.row(y), std::size_t(width));
            else
                RgbRow(image, y, sink.rowBuffer());
            sink.rowDone();
        }
        return {averaged_.gray.view(), averaged_.scale};
    }
    if (image.channels == 1 && image.rowsForward())
        return {{image.data, width, height,
                 height == 1 ? std::size_t(width) : std::size_t(image.rowStride)},
                1};
    gray_.width = width;
    gray_.height = height;
    gray_.pixels.resize(std::size_t(width) * std::size_t(height));
    if (image.channels == 1) {  // rows upwards or overlapping: the gray picture is a copy anyway
        for (int y = 0; y < height; ++y)
            std::memcpy(gray_.pixels.data() + std::size_t(y) * std::size_t(width), image.row(y),
                        std::size_t(width));
        return {gray_.view(), 1};
    }
    // The luma at once (OpenCV's conversion of BGR is that of the same pixels in RGB, which the
    // command line's reader applies row by row).
    const int type = CV_8UC(image.channels);
    if (image.rowsForward()) {
        const cv::Mat colour(height, width, type, const_cast<std::uint8_t*>(image.data),
                             height == 1 ? image.rowBytes() : std::size_t(image.rowStride));
        cv::Mat out(height, width, CV_8UC1, gray_.pixels.data());
        cv::cvtColor(colour, out, GrayCode(image));
        return {gray_.view(), 1};
    }
    // Rows upwards or overlapping: converted one by one (the same values, row by row).
    for (int y = 0; y < height; ++y) {
        const cv::Mat colour(1, width, type, const_cast<std::uint8_t*>(image.row(y)));
        cv::Mat out(1, width, CV_8UC1, gray_.pixels.data() + std::size_t(y) * std::size_t(width));
        cv::cvtColor(colour, out, GrayCode(image));
    }
    return {gray_.view(), 1};
}

void ArrayImageReader::fitToFrame(const ImageView& image, ColorFrame& frame) {
    picture::CheckImageSize(image.width, image.height);
    if (image.width == FrameWidth && image.height == FrameHeight && image.channels > 1) {
        // A frame already: pixel for pixel, as the scaler takes it, without the row in between.
        frame.resize(PlaneSize);
        for (int y = 0; y < FrameHeight; ++y)
            PackPixels(image.row(y), image.channels, image.order, frame.data() + PixelIndex(0, y),
                       FrameWidth);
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
