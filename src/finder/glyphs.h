// Character-like blobs: connected components of a local threshold that have a character's size
// and shape.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace plate::finder {

struct Glyph {
    // Bounding box in work pixels, x1/y1 exclusive.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int area = 0;  // ink pixels, in pixels of the level it was found on
    // Light ink on a dark ground rather than dark on light.
    bool light = false;
    // The pyramid level it was found on (0 = work image, 1 = half of it).
    int level = 0;

    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    double centreY() const { return 0.5 * (y0 + y1); }
};

// Ink is darker (or lighter) than the mean of the 31 x 31 pixels around it by more than the
// local contrast there (their mean absolute deviation from that mean), and by at least a few
// gray levels. The block is wide enough to take in the ground around a character stroke. Tied
// to the contrast, the threshold finds the characters of a washed-out plate as well as of a
// crisp one: where characters of contrast C cover a fifth of the block, the deviation is about
// 0.3 C, their ink stands 0.8 C below the mean and the ground 0.2 C above it.
inline constexpr int ThresholdBlock = 31;
inline constexpr double ContrastFactor = 0.0;
inline constexpr int MinThresholdOffset = 10;
// Characters are 10 to 60 pixels high on the level they are found on; the half-size level covers
// the larger ones.
inline constexpr int MinGlyphHeight = 10;
inline constexpr int MaxGlyphHeight = 60;

// The masks of both polarities of one level, kept for the scoring.
struct InkMasks {
    cv::Mat dark, light;  // CV_8UC1, 255 where ink
};

// Appends the glyphs of `gray` (one pyramid level) in both polarities, their boxes multiplied by
// 2^level so that they are in work pixels. Fills `masks` with that level's ink.
void FindGlyphs(const cv::Mat& gray, int level, std::vector<Glyph>& glyphs, InkMasks& masks);

}  // namespace plate::finder
