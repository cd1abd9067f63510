// How far to trust a box: the calibrated confidence (src/confidence) of a box of a localizer with
// that score, as every front end gives each plate's "confidence".
#pragma once

#include "localize/methods.h"

namespace plate::localize {

// The probability, fitted on annotated photographs, that a box of `method` with `score` holds a
// plate; in 0..1 and never lower for a higher score.
double BoxConfidence(Method method, double score);

}  // namespace plate::localize
