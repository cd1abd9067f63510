// Synthetic frames for run-level tests: a street-like scene with a plate, and plain frames.
#pragma once

#include <cstdint>

#include "plate/frame.h"

namespace plate::testing_scenes {

// A frame of one colour.
inline ColorFrame Plain(ColorValue color) { return ColorFrame(PlaneSize, color); }

// A shaded background with mild noise, a dark car-like body and a white plate with dark
// character strokes: enough horizontal edges of plate-like length for every stage to have work.
inline ColorFrame Scene(unsigned seed = 1, int plateX = 150, int plateY = 170) {
    ColorFrame frame(PlaneSize);
    std::uint32_t state = seed * 2654435761u + 12345u;
    const auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>(state >> 29);  // 0 ... 7
    };
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x) {
            int v = 90 + y / 4 + noise();
            if (y > 120 && y < 250 && x > 60 && x < 330) v = 40 + noise();  // the car body
            if (x >= plateX && x < plateX + 84 && y >= plateY && y < plateY + 22) {
                v = 235;  // the plate
                const int cx = (x - plateX - 4) % 12, cy = y - plateY;
                if (x >= plateX + 4 && x < plateX + 80 && cx < 8 && cy >= 4 && cy < 18) v = 20;
            }
            frame[PixelIndex(x, y)] = MakeColor(v, v + 3 > 255 ? 255 : v + 3, v);
        }
    }
    return frame;
}

}  // namespace plate::testing_scenes
