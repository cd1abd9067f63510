// The frame at the source's own size that goes with each 384 x 288 frame, for the finder: the
// source's pixels, and for a source above 1920 x 1080 the largest size within it that keeps the
// aspect, each pixel the average of the source's area that it covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace plate::video {

inline constexpr int FullFrameMaxWidth = 1920;
inline constexpr int FullFrameMaxHeight = 1080;

// Rows tight, `channels` bytes a pixel: four in the byte order the pipeline delivers (see
// PixelOrder), or one, the gray level.
struct FullFrame {
    int width = 0, height = 0;
    // The source's own size, before any reduction.
    int sourceWidth = 0, sourceHeight = 0;
    int channels = 4;
    std::vector<std::uint8_t> pixels;
};

// width x height itself within 1920 x 1080; otherwise scaled by the one factor that makes it
// fit, each side rounded and at least 1.
std::pair<int, int> FullFrameSize(int width, int height);

// The frame of width x height pixels of `channels` bytes (4 or 1), rows `stride` bytes apart,
// into `out` at FullFrameSize: copied, or area-averaged (each channel rounded to the nearest
// value).
void TakeFullFrame(const std::uint8_t* data, std::size_t stride, int width, int height,
                   FullFrame& out, int channels = 4);

// Gray levels of video's studio range (black 16, white 235, as most cameras and video codecs
// code their luma) stretched to 0..255, the levels a conversion to colour gives a gray pixel:
// the finder's contrast thresholds mean the same in every source.
void StretchStudioRange(FullFrame& gray);

}  // namespace plate::video
