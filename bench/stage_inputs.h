// What each stage reads, for one frame: recorded from a reference run with the default texts, so
// that a stage can be timed on its own with the input it has in a real run.
#pragma once

#include "plate/frame.h"

namespace plate::bench {

struct StageInputs {
    ColorFrame frame;
    DoublePlane luminance;   // WorkPlane after the luminance
    DoublePlane normalized;  // NormalizedPlane
    DoublePlane edgeMap;     // WorkPlane after the edge map
    DoublePlane filtered;    // WorkPlane after the chain filter
    PlateCandidate best, second;
};

// Throws if the reference run does not complete.
StageInputs InputsOf(const ColorFrame& frame);

}  // namespace plate::bench
