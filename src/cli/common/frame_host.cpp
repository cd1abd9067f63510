/*
 * Keeps a run's input frame, result and parameter texts in memory; the copies in and out move a
 * whole plane of PlaneSize values, so the caller's buffer must hold that many.
 */
#include "cli/common/frame_host.h"

#include <algorithm>

namespace plate::cli {

namespace {
// The enumerator's value is the index into texts_, which has seven slots, so the values must stay
// within 0 to 6.
std::size_t Slot(ParameterField field) { return static_cast<std::size_t>(field); }
constexpr ColorValue White = MakeColor(255, 255, 255);
}  // namespace

FrameHost::FrameHost() : frame(PlaneSize, White), result(PlaneSize, White) {
    for (ParameterField field : AllParameterFields) texts_[Slot(field)] = DefaultText(field);
}

void FrameHost::setText(ParameterField field, const std::string& text) {
    texts_[Slot(field)] = text;  // assigning keeps the string's storage: no allocation per picture
}

std::string FrameHost::parameterText(ParameterField field) { return texts_[Slot(field)]; }

void FrameHost::readFrame(ColorValue* out) const { std::copy(frame.begin(), frame.end(), out); }

void FrameHost::writeFrame(const ColorValue* colors) {
    std::copy(colors, colors + PlaneSize, result.begin());
}

}  // namespace plate::cli
