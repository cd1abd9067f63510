// The region layer: among the model's readings and their look-alike spellings, the most probable
// one that fits one of the region's formats.
#pragma once

#include <vector>

#include "reader/calibration.h"
#include "reader/ctc_decoding.h"
#include "reader/reading.h"
#include "reader/region_formats.h"

namespace plate::reader {

// What a reading that fits none of the region's formats keeps of its confidence. Such a reading
// is either of a plate the table does not cover (personalised, old or foreign plates, fewer than
// those it covers) or a misreading (a character lost at the box's edge, or added from a sticker
// or a frame): less likely to be exact than an equally probable reading that fits, yet not to be
// thrown away, since the table misses some plates. An estimate, not a fitted figure.
inline constexpr double UnfittingConfidenceFactor = 0.5;

// Sets `reading` from the model's readings (`readings`, most probable first, as BeamAlternatives
// gives them) under the region's formats:
//  - every reading that fits a format as it is, and every fitting spelling of a reading with
//    look-alikes replaced (FittingSpellings), weighed by its most probable path through `steps`
//    (BestPathOf), so that a replacement costs what the model's steps say it does;
//  - the most probable of those becomes the text, its confidence the calibrated probability, its
//    format the regionFormat;
//  - when none fits, the text stays the most probable reading, its confidence multiplied by
//    UnfittingConfidenceFactor, and no format;
//  - the alternatives: the fitting readings, most probable first, then those that fit none with
//    their lowered confidence; at most `count`.
// Empty readings are never chosen; with no non-empty reading, `reading` is left as it is.
void ChooseByRegion(const RegionFormats& region, const StepProbabilities& steps,
                    const std::vector<TextProbability>& readings, const Calibration& calibration,
                    int count, Reading& reading);

}  // namespace plate::reader
