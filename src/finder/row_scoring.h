// How plate-like a row of glyphs is.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "finder/character_rows.h"
#include "finder/glyphs.h"

namespace plate::finder {

// One pyramid level: its picture and its ink in both polarities.
struct PyramidLevel {
    cv::Mat gray;
    InkMasks masks;
};

struct RowFeatures {
    int length = 0;           // members
    double heightSpread = 0;  // (tallest - shortest) / median height
    double misalignment = 0;  // RMS distance of tops or bottoms from their lines / height
    double gapSpread = 0;     // standard deviation of the gaps between members / height
    double contrast = 0;      // ink against ground, over the ground's deviation
    double frameInk = 0;      // ink fraction in the bands just above and below
    double strokeExcess = 0;  // stroke edges in the row's band less those above or below
    double score = 0;
};

// The score weighs what sets a plate's characters apart from other rows of blobs (grass,
// gravel, fences, brickwork, lettering on a car):
//  - length: plates hold 4 to 9 characters; one row of 3 may be a plate cut by a mark or a
//    merged pair, a row of more than 9 is print;
//  - capitals and digits of one font: equal heights, tops and bottoms on two straight lines,
//    even spacing;
//  - the ink stands out from an even ground (a plate is painted, texture is not);
//  - a plate ends a little above and below its characters at a frame, a border or the car's
//    body, which the threshold marks as ink of the characters' polarity;
//  - strokes: dense vertical stroke edges in the row's band, fewer just above and below it
//    (a texture goes on).
// The weights are round values, set on both photograph folders together.
RowFeatures ScoreRow(const CharacterRow& row, const std::vector<Glyph>& glyphs,
                     const std::vector<PyramidLevel>& levels);

}  // namespace plate::finder
