// The picture resampled to the finder's working size.
#pragma once

#include <opencv2/core.hpp>

#include "finder/gray_view.h"

namespace plate::finder {

// About 768 x 576 pixels: the characters of a plate that fills a twentieth of a photograph's
// width are then some 15 pixels high, enough to keep their strokes apart.
inline constexpr double WorkArea = 768.0 * 576.0;
// A small picture is enlarged at most this much; more would invent nothing but cost.
inline constexpr double MaxEnlargement = 4.0;

struct WorkImage {
    cv::Mat gray;  // CV_8UC1: the buffer given to MakeWorkImage
    // Picture pixels per work pixel, across and down.
    double scaleX = 1, scaleY = 1;
};

// The side of the whole blocks that a picture of this size is first averaged over: the largest k
// that leaves the picture at least the work size (1 for a picture under twice the work size).
// Averaging a picture over k x k blocks before it is given to MakeWorkImage leaves its work image
// (nearly) as it was.
int WholeBlockSide(int width, int height);

// Resampled keeping the aspect ratio, so that characters keep their shape: area averaging when
// shrinking, linear interpolation when enlarging.
// `buffer` (the work image) and `blocks` (an intermediate for large pictures) are reused when
// they have the size already.
WorkImage MakeWorkImage(const GrayView& picture, cv::Mat& buffer, cv::Mat& blocks);

}  // namespace plate::finder
