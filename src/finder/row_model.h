// The learned score of a row: a linear model over a fixed list of inputs made from its features,
// its weights fitted on the photograph folders by training/finder/train_row_model.py.
#pragma once

#include <array>
#include <string_view>

#include "finder/row_features.h"

namespace plate::finder {

inline constexpr int RowModelInputCount = 21;

// The inputs' names, in the order of RowModelInputs (the training data's columns).
extern const std::array<std::string_view, RowModelInputCount> RowModelInputNames;

// The features as the model reads them: counts capped where more says nothing new, flags as 0
// or 1, counts of neighbours on a log scale.
std::array<double, RowModelInputCount> RowModelInputs(const RowFeatures& f);

// Higher for a more plate-like row: the model's log-odds that the row is the picture's plate.
double ScoreRow(const RowFeatures& f);

}  // namespace plate::finder
