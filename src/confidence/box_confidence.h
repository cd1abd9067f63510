// How far to trust a localizer's box: the probability, calibrated on annotated photographs, that
// a box of a given score holds a plate (the plate's centre lies in it). Pure functions over the
// committed tables that training/confidence/fit_confidence.py makes; no OpenCV.
#pragma once

namespace plate {

// For a box of the character-row finder, from its score (the row model's log-odds). In 0..1 and
// monotone (never lower for a higher score); a NaN score gets the lowest confidence.
double CharacterRowConfidence(double score);

// For a window of the edge-density engine, from its block score. In 0..1 and monotone; a NaN
// score gets the lowest confidence.
double EdgeDensityConfidence(double score);

}  // namespace plate
