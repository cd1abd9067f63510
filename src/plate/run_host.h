// What a localization run needs from the program that hosts it. The desktop program binds these
// operations to its window, the command line and the tests to a frame in memory.
#pragma once

#include <string>

#include "plate/conversions.h"
#include "plate/frame.h"
#include "plate/parameters.h"

namespace plate {

// Pixel read of the grabbed frame (CaptureBitmap).
class FrameReader {
  public:
    virtual ~FrameReader() = default;
    // The colour of pixel (x, y), 0 <= x < FrameWidth, 0 <= y < FrameHeight.
    virtual ColorValue pixel(int x, int y) const = 0;
    // All PlaneSize pixels in row-major order; must equal pixel() at every position. Override it
    // when the frame can be copied in bulk.
    virtual void readFrame(ColorValue* out) const;
    // The grabbed frame itself, PlaneSize pixels in row-major order, when the host keeps it in
    // that form (it spares the run the copy of readFrame); null otherwise. Valid until the next
    // grab() or release().
    virtual const ColorValue* frameData() const { return nullptr; }
};

// Pixel write into the bitmap that shows the result image (Image2).
class ResultWriter {
  public:
    virtual ~ResultWriter() = default;
    virtual void setPixel(int x, int y, ColorValue color) = 0;
    // All PlaneSize pixels in row-major order; must have the effect of setPixel() at every
    // position.
    virtual void writeFrame(const ColorValue* colors);
    // Where writeFrame() puts the colours, when the host keeps the bitmap as PlaneSize colours in
    // row-major order: all PlaneSize colours written there have the effect of writeFrame(). Null
    // when the host has no such buffer.
    virtual ColorValue* frameBuffer() { return nullptr; }
};

class RunHost : public FrameReader, public ResultWriter {
  public:
    // Repaint the window at once, before returning.
    virtual void repaint() = 0;
    // The current text of a parameter field.
    virtual std::string parameterText(ParameterField field) = 0;
    // Conversions of a field's text; the defaults apply the engine's rules with settings().
    virtual long double convertFloat(const std::string& text);
    virtual std::int32_t convertInt(const std::string& text);
    virtual ConversionSettings settings() const { return {}; }
    // Copy the frame that the preview shows into CaptureBitmap and keep hold of the source until
    // release(). A grab that throws must leave nothing held.
    virtual void grab() = 0;
    // Give Image1 its own copy of CaptureBitmap and show it.
    virtual void showFrame() = 0;
    // Give back what grab() holds. Called exactly once after every grab() that returned.
    virtual void release() = 0;
};

}  // namespace plate
