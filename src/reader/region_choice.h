// The region layer: among the model's readings and their look-alike spellings, the most probable
// one that fits one of the region's formats.
#pragma once

#include <vector>

#include "reader/calibration.h"
#include "reader/ctc_decoding.h"
#include "reader/reading.h"
#include "reader/region_formats.h"

namespace plate::reader {

// FittingProbabilityRatio: how much less probable than the most probable reading that fits no
// format a reading that fits one may be and still be chosen: the prior odds, under the region, of
// a plate that follows no listed format against one that does. A reading that fits none is the
// model's best when it reads a personalised, old or foreign plate well, and the look-alike
// spelling of a misreading is the plate when the model confused two characters; the steps'
// probabilities weigh the two, this factor the region. Without it any fitting spelling, however
// improbable, rewrote a well-read personalised plate (M0T0RZ into M01ORZ, a billionth as
// probable).
//
// UnfittingConfidenceFactor: what a reading that fits none of the region's formats keeps of its
// confidence: how much less often such readings are exact than fitting readings of the same
// confidence. Such a reading is either of a plate the table does not cover or a misreading (a
// character lost at the box's edge, or added from a sticker or a frame).
//
// Both are fitted on the training quarters for the shipped model (docs/READER.md) and written by
// training/region/fit_region_factors.py; a test checks that it gives the committed file.
#include "reader/region_factors.inc"

// Sets `reading` from the model's readings (`readings`, most probable first, as BeamAlternatives
// gives them) under the region's formats:
//  - every reading that fits a format as it is, and every fitting spelling of a reading with
//    look-alikes replaced (FittingSpellings), weighed by its most probable path through `steps`
//    (BestPathOf), so that a replacement costs what the model's steps say it does;
//  - the most probable of those becomes the text, its confidence the calibrated probability, its
//    format the regionFormat, unless it is less probable than FittingProbabilityRatio times the
//    most probable reading that fits none;
//  - otherwise (nothing fits, or what fits is that much less probable) the text stays the most
//    probable reading, its confidence multiplied by UnfittingConfidenceFactor, and no format;
//  - the alternatives: the chosen text, then the other fitting readings, most probable first,
//    then those that fit none with their lowered confidence; at most `count`.
// Empty readings are never chosen; with no non-empty reading, `reading` is left as it is.
void ChooseByRegion(const RegionFormats& region, const StepProbabilities& steps,
                    const std::vector<TextProbability>& readings, const Calibration& calibration,
                    int count, Reading& reading);

}  // namespace plate::reader
