// The gray picture the finder reads, made from a decoded colour picture.
#pragma once

#include <cstdint>
#include <vector>

#include "finder/gray_view.h"
#include "picture/rgb_image.h"
#include "plate/frame.h"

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
// The same for rows of `channels` (3: red, green, blue; 4: red, green, blue and one more) bytes
// a pixel, packed.
void ToGray(const std::uint8_t* pixels, int width, int height, int channels, GrayPicture& gray);
// The same for a 384 x 288 frame of the engine's colour values (red in the low byte).
void ToGray(const ColorFrame& frame, GrayPicture& gray);

}  // namespace plate::finder
