// How plate-like a row of glyphs is.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "finder/character_rows.h"
#include "finder/glyphs.h"

namespace plate::finder {

// One pyramid level: its picture and its ink in both polarities.
struct PyramidLevel {
    cv::Mat gray;
    InkMasks masks;
};

struct RowFeatures {
    int length = 0;             // members
    double heightSpread = 0;    // (tallest - shortest) / median height
    double misalignment = 0;    // RMS distance of tops and bottoms from their lines / height
    double contrast = 0;        // ink against ground, over the ground's deviation
    double marginInk = 0;       // ink fraction in the bands just above and below
    double gapSpread = 0;       // deviation of the gaps between members / height
    double inkFraction = 0;     // ink in the members' union box
    double strokeContrast = 0;  // horizontal stroke edges in the row's band against the bands above and below
    double groundLevel = 0;     // mean gray of the ground around the characters
    double inkLevel = 0;
    double medianAspect = 0;    // the members' median width / height
    double widthSpread = 0;
    double score = 0;
};

RowFeatures ScoreRow(const CharacterRow& row, const std::vector<Glyph>& glyphs,
                     const std::vector<PyramidLevel>& levels);

}  // namespace plate::finder
