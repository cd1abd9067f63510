// Glyphs in a row: what the characters of a plate look like, side by side.
#pragma once

#include <vector>

#include "finder/glyphs.h"

namespace plate::finder {

struct CharacterRow {
    std::vector<int> members;  // indices into the glyphs, left to right
    // The union of the members' boxes, in work pixels, x1/y1 exclusive.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double height = 0;  // the members' median height
    bool light = false;
    int level = 0;
    // A row joined from two chains across a gap wider than the chaining allows (an emblem or a
    // sticker between a plate's two groups of characters): the member the second chain starts
    // at, and the gap / height. Otherwise 0 and 0.
    int joinedAt = 0;
    double joinGap = 0;
};

// Rows need at least three members; more than fourteen is a line of print, not a plate.
inline constexpr int MinRowLength = 3;
inline constexpr int MaxRowLength = 14;

// A plate's two groups of characters may stand apart by up to this many heights, and each of them
// may be as short as two characters; joined, they are at most this many.
inline constexpr double MaxJoinGap = 3.0;
inline constexpr int MinJoinedPart = 2;
inline constexpr int MaxJoinedLength = 10;

// Chains glyphs of the same polarity and level from left to right: each member's right
// neighbour is the nearest glyph whose height is within 20 % of its own, whose vertical centre is
// within 0.35 of a height, and that starts at most 1.2 heights after it ends. Each chain of
// three or more is a row; besides, each chain of two or more is joined to the nearest chain that
// follows it across a wider gap (at most MaxJoinGap heights) in line with it, a row of its own.
std::vector<CharacterRow> GroupRows(const std::vector<Glyph>& glyphs);

}  // namespace plate::finder
