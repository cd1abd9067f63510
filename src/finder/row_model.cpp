/*
 * Turns one row's measurements into a single score: the features become a fixed-order array of
 * inputs, and the score is a bias plus their weighted sum. Names, input values and the included
 * weights are matched by position alone, so adding, dropping or moving an input has to be done in
 * all three together.
 */
#include "finder/row_model.h"

#include <algorithm>
#include <cmath>

namespace plate::finder {

namespace {

#include "finder/row_model_weights.inc"

// Catches a differing count only: the same number of inputs in another order still compiles.
static_assert(RowModelWeights.size() == RowModelInputCount,
              "the generated weights are of another list of inputs: run the training script");

}  // namespace

const std::array<std::string_view, RowModelInputCount> RowModelInputNames = {
    "length_to_9",   "length_4_or_more", "length_past_9", "height_spread", "misalignment",
    "gap_spread",    "mean_gap",         "joined",        "join_gap",      "mean_width",
    "mean_fill",     "contrast_to_4",    "frame_ink",     "stroke_excess", "light",
    "level_1",       "level_2",          "border_to_2",   "taller_nearby", "same_rows_to_3",
    "log_neighbours"};

std::array<double, RowModelInputCount> RowModelInputs(const RowFeatures& f) {
    // A row of 12 members gives 9, 1 and 3 in the first three entries. Level 0 has no flag of its
    // own: both level flags are then 0.
    return {double(std::min(f.length, 9)),
            f.length >= 4 ? 1.0 : 0.0,
            double(std::max(0, f.length - 9)),
            f.heightSpread,
            f.misalignment,
            f.gapSpread,
            f.meanGap,
            f.joinGap > 0 ? 1.0 : 0.0,
            f.joinGap,
            f.meanWidth,
            f.meanFill,
            std::min(f.contrast, 4.0),
            f.frameInk,
            f.strokeExcess,
            f.light ? 1.0 : 0.0,
            f.level == 1 ? 1.0 : 0.0,
            f.level == 2 ? 1.0 : 0.0,
            std::min(f.borderDistance, 2.0),
            f.tallerNearby,
            double(std::min(f.sameRows, 3)),
            std::log1p(double(f.neighbours))};
}

double ScoreRow(const RowFeatures& f) {
    const std::array<double, RowModelInputCount> inputs = RowModelInputs(f);
    double score = RowModelBias;
    for (int i = 0; i < RowModelInputCount; ++i) score += RowModelWeights[i] * inputs[i];
    return score;
}

}  // namespace plate::finder
