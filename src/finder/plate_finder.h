// The character-row plate finder: a gray picture at its own size in, the most plate-like boxes
// out, best first.
#pragma once

#include <vector>

#include "finder/gray_view.h"
#include "finder/row_features.h"
#include "localize/box.h"

namespace plate::finder {

// Milliseconds spent in each stage of one FindPlates call.
struct FinderTimings {
    double workImage = 0;  // resampling to the working size and the half-size level
    double glyphs = 0;     // thresholds and connected components
    double rows = 0;       // grouping glyphs into rows
    double scoring = 0;    // scoring rows, dropping duplicates, boxes in the picture's pixels
    double total() const { return workImage + glyphs + rows + scoring; }
};

inline constexpr int DefaultPlateCount = 2;

// At most `maxPlates` boxes, best first, none overlapping another much. Empty for a picture
// without character rows and for an empty view. Does not throw for a valid view (any size from
// 1 x 1), except std::bad_alloc.
std::vector<Box> FindPlates(const GrayView& picture, int maxPlates = DefaultPlateCount,
                            FinderTimings* timings = nullptr);

// A row of glyphs that the finder weighed: its box as FindPlates would give it (the score that
// of the row model) and what the score was made from.
struct RowCandidate {
    Box box;
    RowFeatures features;
};

// Every row the finder weighs, in the order they were found: neither ranked nor thinned out.
// For training and checking the row model; FindPlates gives the best of them.
std::vector<RowCandidate> FindRowCandidates(const GrayView& picture);

// Keeps OpenCV from spreading a call over worker threads of its own, process-wide: the callers
// run one picture per thread, and the times measured are then those of one core.
void KeepToCallingThread();

}  // namespace plate::finder
