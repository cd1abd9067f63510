/*
 * Picks the calibration by method, since each localizer's scores have their own meaning; all
 * methods but CharacterRows get the edge-density one.
 */
#include "localize/box_confidence.h"

#include "confidence/box_confidence.h"

namespace plate::localize {

double BoxConfidence(Method method, double score) {
    return method == Method::CharacterRows ? CharacterRowConfidence(score)
                                           : EdgeDensityConfidence(score);
}

}  // namespace plate::localize
