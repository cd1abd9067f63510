// What sets a row of glyphs apart: its own measurements, and how it stands among the other rows
// of the picture.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "finder/character_rows.h"
#include "finder/glyphs.h"
#include "finder/row_features.h"

namespace plate::finder {

// One pyramid level: its picture and its ink in both polarities.
struct PyramidLevel {
    cv::Mat gray;
    InkMasks masks;
};

// What the features look at, to set a plate's characters apart from other rows of blobs (grass,
// gravel, fences, brickwork, lettering on a car, a dealer's line or a camera's timestamp):
//  - length: plates hold 4 to 9 characters; one row of 3 may be a plate cut by a mark or a
//    merged pair, a row of more than 9 is print;
//  - capitals and digits of one font: equal heights, tops and bottoms on two straight lines,
//    even spacing;
//  - the ink stands out from an even ground (a plate is painted, texture is not);
//  - a plate ends a little above and below its characters at a frame, a border or the car's
//    body, which the threshold marks as ink of the characters' polarity;
//  - strokes: dense vertical stroke edges in the row's band, fewer just above and below it
//    (a texture goes on);
//  - context: a plate's row stands alone at its size, while a dealer's line or a state's name is
//    smaller text just above or below taller characters, and a texture gives many rows side by
//    side.
// The row's own features; the context ones are left at zero.
RowFeatures MeasureRow(const CharacterRow& row, const std::vector<Glyph>& glyphs,
                       const std::vector<PyramidLevel>& levels);

// Fills the context features of each row from all the rows of the picture (`features[i]` of
// `rows[i]`).
void AddRowContext(const std::vector<CharacterRow>& rows, std::vector<RowFeatures>& features);

}  // namespace plate::finder
