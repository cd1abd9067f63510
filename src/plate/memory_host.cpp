/*
 * Serves a run from frames held in memory and logs its requests in order, while pixel reads and
 * writes leave no log entry. A grab copies source into captureBitmap, which the pixel reads use;
 * drawing goes to resultImage. Showing a frame only sets a flag that the next grab resolves.
 */
#include "plate/memory_host.h"

#include <algorithm>

namespace plate {

namespace {
// The enumerators run from 0 to 6 and index texts_ directly, so a new field needs a larger array.
std::size_t Slot(ParameterField field) { return static_cast<std::size_t>(field); }
constexpr ColorValue White = MakeColor(255, 255, 255);
}  // namespace

MemoryHost::MemoryHost() : source(PlaneSize, White), captureBitmap(PlaneSize, White) {
    for (ParameterField field : AllParameterFields) texts_[Slot(field)] = DefaultText(field);
}

void MemoryHost::setText(ParameterField field, std::string text) {
    texts_[Slot(field)] = std::move(text);
}

const std::string& MemoryHost::text(ParameterField field) const { return texts_[Slot(field)]; }

void MemoryHost::repaint() { calls.emplace_back("repaint"); }

std::string MemoryHost::parameterText(ParameterField field) {
    calls.push_back("text " + std::string(FieldName(field)));
    // Runs before the text is read, so a callback that calls setText() changes what is returned.
    if (onParameterText) onParameterText(field);
    return texts_[Slot(field)];
}

void MemoryHost::grab() {
    calls.emplace_back("grab");
    if (showsCapture_) {
        // Must precede the copy from source, which would otherwise overwrite the shown frame.
        shownFrame_.swap(captureBitmap);
        showsCapture_ = false;
    }
    captureBitmap = source;
    ++grabs;
}

void MemoryHost::showFrame() {
    calls.emplace_back("show");
    showsCapture_ = true;
}

void MemoryHost::release() {
    calls.emplace_back("release");
    ++releases;
}

ColorValue MemoryHost::pixel(int x, int y) const { return captureBitmap[PixelIndex(x, y)]; }

void MemoryHost::readFrame(ColorValue* out) const {
    std::copy(captureBitmap.begin(), captureBitmap.end(), out);
}

void MemoryHost::setPixel(int x, int y, ColorValue color) {
    // Only an empty image is whitened; one left by an earlier run is drawn over.
    if (resultImage.empty()) resultImage.assign(PlaneSize, White);
    resultImage[PixelIndex(x, y)] = color;
}

void MemoryHost::writeFrame(const ColorValue* colors) {
    resultImage.assign(colors, colors + PlaneSize);
}

ColorValue* MemoryHost::frameBuffer() {
    resultImage.resize(PlaneSize);
    return resultImage.data();
}

}  // namespace plate
