#include "picture/row_sink.h"

#include <cstring>

namespace plate::picture {

void RowSink::whole(RgbImage&& image) {
    const std::size_t rowBytes = std::size_t(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(rowBuffer(), image.row(y), rowBytes);
        rowDone();
    }
}

void ImageSink::start(const RowGeometry& geometry) {
    geometry_ = geometry;
    image_ = RgbImage::Reserved(geometry.width, geometry.height);
}

}  // namespace plate::picture
