// What live localization asks of a localizer: one frame in, scored boxes in frame pixels out.
// Standard C++ only, so that a localizer needs nothing of the window to take part.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "plate/conversions.h"
#include "plate/frame.h"
#include "plate/parameters.h"

namespace app {

// A box that a localizer found, in frame pixels, all four bounds inside the frame and included.
// Higher scores are more plate-like; what a score counts is the localizer's own.
struct ScoredBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double score = 0;
    friend bool operator==(const ScoredBox&, const ScoredBox&) = default;
};

// The window's seven parameter texts and how to convert them, as they stood when the frame was
// shown; taken on the GUI thread, since the fields live there.
struct ParameterTexts {
    std::array<std::string, std::size(plate::AllParameterFields)> texts;
    plate::ConversionSettings conversion;

    const std::string& text(plate::ParameterField field) const {
        return texts[static_cast<std::size_t>(field)];
    }
    std::string& text(plate::ParameterField field) {
        return texts[static_cast<std::size_t>(field)];
    }
};

class FrameLocalizer {
  public:
    virtual ~FrameLocalizer() = default;
    // The boxes of one frame (FrameWidth x FrameHeight colours, row-major), best first; none when
    // the frame holds nothing plate-like. Throws an exception whose what() the user may read when
    // the frame cannot be localized (a parameter text that is not a number). Called on one
    // thread at a time, not necessarily the GUI thread.
    virtual std::vector<ScoredBox> localize(const plate::ColorFrame& frame,
                                            const ParameterTexts& parameters) = 0;
};

}  // namespace app
