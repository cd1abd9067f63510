// The gray picture the finder reads, made from a decoded colour picture.
#pragma once

#include <cstdint>
#include <vector>

#include "finder/gray_view.h"
#include "picture/rgb_image.h"

namespace plate::finder {

struct GrayPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height, row-major

    GrayView view() const { return {pixels.data(), width, height, std::size_t(width)}; }
};

// Luma with the Rec. 601 weights (as JPEG defines its Y), OpenCV's fixed-point rounding.
GrayPicture ToGray(const picture::RgbImage& image);
// The same into `gray`, whose memory is reused when it is large enough.
void ToGray(const picture::RgbImage& image, GrayPicture& gray);

}  // namespace plate::finder
