// Candidate region image: WorkPlane white but for two plate-sized windows of the frame's colours,
// and its display colours.
#pragma once

#include <cstdint>

#include "plate/frame.h"
#include "plate/parameters.h"
#include "plate/run_host.h"

namespace plate {

// A window of pixels, all bounds included. Bounds are 64-bit so that extreme plate sizes give a
// huge window rather than an overflowed one.
struct PixelWindow {
    std::int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    // The part inside the frame (empty when none is).
    PixelWindow clippedToFrame() const;
    friend bool operator==(const PixelWindow&, const PixelWindow&) = default;
};

struct CandidateWindows {
    PixelWindow first;   // centred on the left edge of BestCandidate's block
    PixelWindow second;  // starting at the left edge of SecondCandidate's block
};

// The two windows. PlateHeight is converted first (for the first window's rows), then PlateWidth.
CandidateWindows WindowsFor(const PlateCandidate& BestCandidate,
                            const PlateCandidate& SecondCandidate, LazyInt& PlateWidth,
                            LazyInt& PlateHeight);

// Every element of WorkPlane set to 255.0.
void FillWhite(double* WorkPlane);

// Sets every element of WorkPlane inside the windows (where they lie in the frame) to 255.0:
// after it, a plane that was white but for those windows is wholly white, as FillWhite leaves it.
void WhitenWindows(const CandidateWindows& windows, double* WorkPlane);

// Copies the colour value of every frame pixel of the window that lies inside the frame into
// WorkPlane, as the double R + 256 G + 65536 B.
void CopyWindow(const FrameReader& frame, const PixelWindow& window, double* WorkPlane);

// The gray of the low byte of the truncated value: b | b << 8 | b << 16.
ColorValue DisplayColor(double value);

// Draws every pixel of WorkPlane into the result bitmap with its display colour.
void DrawResultImage(const double* WorkPlane, ResultWriter& image);

}  // namespace plate
