/*
 * Passes a finished picture to a sink row by row, and packs collected rows together with their
 * file geometry.
 */
#include "picture/row_sink.h"

#include <cstring>

namespace plate::picture {

void RowSink::whole(RgbImage&& image) {
    const std::size_t rowBytes = std::size_t(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        // rowBuffer() must be called just once per row, because a sink may append a row at each
        // call, as ImageSink does.
        std::memcpy(rowBuffer(), image.row(y), rowBytes);
        rowDone();
    }
}

void ImageSink::start(const RowGeometry& geometry) {
    geometry_ = geometry;
    image_ = RgbImage::Reserved(geometry.width, geometry.height);
}

DecodedImage ImageSink::takeDecoded() {
    DecodedImage decoded;
    decoded.fileWidth = geometry_.fileWidth;
    decoded.fileHeight = geometry_.fileHeight;
    decoded.reduction = geometry_.reduction;
    decoded.pixels = take();
    return decoded;
}

}  // namespace plate::picture
