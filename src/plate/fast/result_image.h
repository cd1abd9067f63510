// Fast display of the result image: the colours of plate::DrawResultImage, computed for the whole
// frame and handed to the host in one bulk write.
#pragma once

#include "plate/fast/simd_level.h"
#include "plate/frame.h"
#include "plate/result_image.h"
#include "plate/run_host.h"

namespace plate::fast {

// DisplayColor of every element. The elements must be values that truncate to a 32-bit integer,
// as the result image's 255.0 and colour values do.
void DisplayColors(const double* WorkPlane, ColorValue* colors, SimdLevel level);

// CopyWindow, reading the frame where the host keeps it when the host lends it.
void CopyWindow(const FrameReader& frame, const PixelWindow& window, double* WorkPlane);

// DrawResultImage through the host's bulk write.
void DrawResultImage(const double* WorkPlane, ResultWriter& image, SimdLevel level);

// The same for a WorkPlane that holds 255.0 outside `windows`, as the run leaves it after the
// white fill and the window copies: only the windows' colours are computed, the rest is white.
void DrawResultWindows(const double* WorkPlane, const CandidateWindows& windows,
                       ResultWriter& image);

}  // namespace plate::fast
