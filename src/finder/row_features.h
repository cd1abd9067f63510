// The measurements of one row of glyphs that the score weighs.
#pragma once

namespace plate::finder {

struct RowFeatures {
    int length = 0;             // members
    double height = 0;          // the members' median height, work pixels
    int level = 0;              // the pyramid level the row was found on
    bool light = false;         // light characters on a dark ground
    double heightSpread = 0;    // (tallest - shortest) / median height
    double misalignment = 0;    // RMS distance of tops or bottoms from their lines / height
    double gapSpread = 0;       // standard deviation of the gaps between members / height
    double meanGap = 0;         // mean gap between members / height
    double joinGap = 0;         // the gap a joined row was joined across / height; 0 if none
    double meanWidth = 0;       // mean member width / height
    double meanFill = 0;        // mean share of a member's box that is ink
    double contrast = 0;        // ink against ground, over the ground's deviation
    double frameInk = 0;        // ink fraction in the bands just above and below
    double strokeExcess = 0;    // stroke edges in the row's band less those above or below
    double borderDistance = 0;  // from the row to the work image's nearest edge / height
    // Among the other rows of the picture (AddRowContext):
    double tallerNearby = 0;  // log of the height ratio of the tallest taller row just above or
                              // below, overlapping it across; 0 when there is none
    int sameRows = 0;         // rows of other levels or polarities covering much the same box
    int neighbours = 0;       // rows of a similar height close around it
};

}  // namespace plate::finder
