// A place where the finder sees a plate, in the pixels of the picture it was given.
#pragma once

namespace plate::finder {

struct PlateBox {
    // x1 and y1 are exclusive; 0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Higher is more plate-like; comparable between pictures, not a probability.
    double score = 0;
};

}  // namespace plate::finder
