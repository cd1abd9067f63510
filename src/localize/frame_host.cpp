/*
 * Serves an engine run from memory: parameter texts and frame go in, and the result image is kept
 * in a buffer of the host's own. It also notes which field's text failed to convert, and lets the
 * exception go on to stop the run.
 */
#include "localize/frame_host.h"

#include <algorithm>

namespace plate::localize {

namespace {
std::size_t Slot(ParameterField field) { return static_cast<std::size_t>(field); }
constexpr ColorValue White = MakeColor(255, 255, 255);
}  // namespace

FrameHost::FrameHost() : result_(PlaneSize, White) {
    for (ParameterField field : AllParameterFields) texts_[Slot(field)] = DefaultText(field);
}

void FrameHost::setText(ParameterField field, const std::string& text) {
    texts_[Slot(field)] = text;  // assigning keeps the string's storage: no allocation per run
}

std::string FrameHost::parameterText(ParameterField field) {
    // The conversions below are given only a text, so the field is remembered here for them to
    // name if they fail.
    asked_ = field;
    return texts_[Slot(field)];
}

long double FrameHost::convertFloat(const std::string& text) {
    try {
        return RunHost::convertFloat(text);
    } catch (...) {
        unconverted_ = asked_;
        throw;
    }
}

std::int32_t FrameHost::convertInt(const std::string& text) {
    try {
        return RunHost::convertInt(text);
    } catch (...) {
        unconverted_ = asked_;
        throw;
    }
}

// A frame of PlaneSize colours must have been set; the pointer is not checked.
void FrameHost::readFrame(ColorValue* out) const { std::copy(frame_, frame_ + PlaneSize, out); }

void FrameHost::writeFrame(const ColorValue* colors) {
    std::copy(colors, colors + PlaneSize, result_.begin());
}

}  // namespace plate::localize
