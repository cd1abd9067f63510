// A picture file straight into the 384 x 288 frame: the decoder's rows go into the frame's
// scaler as they come, so that memory does not grow with the picture (a JPEG, a non-interlaced
// PNG or a BMP needs the file's bytes and a few rows; an interlaced PNG is decoded whole first,
// since each of its passes adds pixels to every row). The frame is bit for bit ScaleToFrame's of
// the decoded picture.
//
// One loader serves the pictures of one job in turn and keeps its buffers between them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "picture/row_scaler.h"
#include "plate/frame.h"

namespace plate::picture {

struct PictureSize {
    int width = 0;
    int height = 0;
};

class FrameLoader {
  public:
    // The file's picture fitted to `frame`, which gets PlaneSize colours; returns the file's
    // own size. `reduceLargeJpegs` as for DecodeImage. Throws ImageError; the frame is then
    // unspecified.
    PictureSize load(const std::filesystem::path& path, bool reduceLargeJpegs, ColorFrame& frame);

  private:
    std::vector<std::uint8_t> bytes_;
    RowScaler scaler_;
};

}  // namespace plate::picture
