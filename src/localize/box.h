// A box in a picture's own pixels, as every localizer gives it and the reader reads it.
#pragma once

namespace plate {

struct Box {
    // x1 and y1 are exclusive: the box covers columns x0 .. x1 - 1 and rows y0 .. y1 - 1, and
    // 0 <= x0 < x1 <= width, 0 <= y0 < y1 <= height of the picture it was found in.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Higher is more plate-like; what a score counts is the localizer's own.
    double score = 0;

    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    friend bool operator==(const Box&, const Box&) = default;
};

}  // namespace plate
