// The run host of a command-line job: the picture's frame and the result image in memory, kept
// from picture to picture, so that a job allocates and faults in its planes once, not per picture.
#pragma once

#include <array>
#include <string>

#include "plate/frame.h"
#include "plate/run_host.h"

namespace plate::cli {

class FrameHost : public RunHost {
  public:
    // Both frames start white, the colour of a frame nothing has been drawn on.
    FrameHost();

    // The frame the next run grabs: the job writes each picture's frame here before the run.
    // A grab takes it where it is; nothing changes it while the run holds it.
    ColorFrame frame;
    // The result bitmap (Image2), overwritten whole by every completed run.
    ColorFrame result;

    void setText(ParameterField field, const std::string& text);
    ConversionSettings conversion;

    // RunHost
    void repaint() override {}
    std::string parameterText(ParameterField field) override;
    ConversionSettings settings() const override { return conversion; }
    void grab() override {}
    void showFrame() override {}
    void release() override {}
    ColorValue pixel(int x, int y) const override { return frame[PixelIndex(x, y)]; }
    void readFrame(ColorValue* out) const override;
    const ColorValue* frameData() const override { return frame.data(); }
    void setPixel(int x, int y, ColorValue color) override { result[PixelIndex(x, y)] = color; }
    void writeFrame(const ColorValue* colors) override;
    ColorValue* frameBuffer() override { return result.data(); }

  private:
    std::array<std::string, 7> texts_;
};

}  // namespace plate::cli
