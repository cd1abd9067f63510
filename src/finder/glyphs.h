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

// Ink darker (or lighter) than the mean of the 31 x 31 pixels around it by more than 18 gray
// levels: wide enough to take in the ground around a character stroke, and an offset above the
// noise of a compressed photograph.
inline constexpr int ThresholdBlock = 31;
inline constexpr int ThresholdOffset = 18;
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
