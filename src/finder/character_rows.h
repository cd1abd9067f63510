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
};

// Rows need at least three members; more than fourteen is a line of print, not a plate.
inline constexpr int MinRowLength = 3;
inline constexpr int MaxRowLength = 14;

// Chains glyphs of the same polarity and level from left to right: each member's right
// neighbour is the nearest glyph whose height is within 20 % of its own, whose vertical centre is
// within 0.35 of a height, and that starts at most 1.2 heights after it ends.
std::vector<CharacterRow> GroupRows(const std::vector<Glyph>& glyphs);

}  // namespace plate::finder
