// Character-like blobs: connected components of a local threshold that have a character's size
// and shape.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "finder/components.h"

namespace plate::finder {

struct Glyph {
    // Bounding box in work pixels, x1/y1 exclusive.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int area = 0;  // ink pixels, in pixels of the level it was found on
    // Light ink on a dark ground rather than dark on light.
    bool light = false;
    // The pyramid level it was found on (0 = work image, 1 = half of it, 2 = a quarter).
    int level = 0;

    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    double centreY() const { return 0.5 * (y0 + y1); }
};

// Ink is darker (or lighter) than the mean of the 15 x 15 pixels around it by more than 10 gray
// levels. The block is as high as the tallest characters looked for on a level, so that it
// holds strokes and the plate's ground around them but little of the car around a small plate
// (a block twice as high let a dark surround pull the mean below the characters of a light
// plate, and found a plate in 72 % of the us-dev photographs instead of 86 %). The offset is low
// enough for the characters of a washed-out plate yet above the noise of a compressed photograph
// (18 found fewer plates; an offset tied to the local contrast, fewer still).
inline constexpr int ThresholdBlock = 15;
inline constexpr int ThresholdOffset = 10;
// The offset of the finder's second look at a picture in which the first found no row at all: a
// dim plate at night, its characters a few gray levels from their ground, whose strokes break
// apart at 10. Everywhere it would let noise and texture through (more rows, a worse ranking).
inline constexpr int DimThresholdOffset = 5;
// Characters are 10 to 30 pixels high on the level they are found on: below 10 the strokes of a
// character run together; the next level covers the taller ones.
inline constexpr int MinGlyphHeight = 10;
inline constexpr int MaxGlyphHeight = 30;
inline constexpr int SmallestGlyphHeight = 8;
// From a narrow "1" to a wide "W".
inline constexpr double MaxWidthPerHeight = 1.2;
inline constexpr int MaxGlyphWidth = int(MaxWidthPerHeight * MaxGlyphHeight);

// The masks of both polarities of one level, kept for the scoring.
struct InkMasks {
    cv::Mat dark, light;  // CV_8UC1, 255 where ink
};

// Buffers that one thread reuses from call to call: fresh ones would cost a page fault per 4 KiB
// on every picture, which on a busy machine takes longer than the labelling itself.
struct GlyphScratch {
    cv::Mat mean;
    ComponentScratch components;
    std::vector<ComponentExtent> extents;
};

// Appends the glyphs of `gray` (one pyramid level) in both polarities, ink being more than
// `offset` gray levels from the mean around it, their boxes multiplied by 2^level so that they
// are in work pixels. Fills `masks` with that level's ink.
void FindGlyphs(const cv::Mat& gray, int level, int offset, std::vector<Glyph>& glyphs,
                InkMasks& masks, GlyphScratch& scratch);

}  // namespace plate::finder
