// How far a row's plate reaches beyond its characters, measured on the plate's own ground.
#pragma once

#include "finder/character_rows.h"
#include "finder/row_scoring.h"

namespace plate::finder {

// Work pixels beyond the row's box on each side.
struct PlateMargins {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The least margins: some of a character's height beside the characters, a quarter above and
// below (a European plate's characters fill most of its height; a plate whose ground cannot be
// measured gets these).
inline constexpr double LeastSideMargin = 0.4;
inline constexpr double LeastVerticalMargin = 0.25;
// The most that a measured ground may add: a North American plate's characters are under half
// its height (about 0.6 of a height above and below them) and a short row of a vanity plate
// leaves much of its width beside it.
inline constexpr double MostSideMargin = 1.0;
inline constexpr double MostVerticalMargin = 0.6;

// The plate's ground is what lies on the ground's side of halfway between the row's ink and the
// ground between its characters (measured on the row's level, in the row's box). From the row's
// box outwards, each line above and below (across the row's width) and each column beside it
// (across its height) that is mostly ground belongs to the plate; the first line that is not,
// such as the plate's edge, a frame or the car around it, ends it. The margins are what was
// measured, at least the least margins and at most the most.
PlateMargins MeasureMargins(const CharacterRow& row, const PyramidLevel& level);

}  // namespace plate::finder
