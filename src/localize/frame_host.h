// The edge-density localizer's run host: the frame the run reads (the caller's, not copied), the
// result image it draws and the parameter texts, all kept from run to run, so that a localizer
// allocates and faults in its planes once, not per frame. Nothing is shown and nothing recorded.
#pragma once

#include <array>
#include <string>

#include "plate/frame.h"
#include "plate/run_host.h"

namespace plate::localize {

class FrameHost : public RunHost {
  public:
    // The result starts white, the colour of a frame nothing has been drawn on.
    FrameHost();

    // The frame the next run grabs (PlaneSize colours), the caller's until that run returns.
    void setFrame(const ColorValue* frame) { frame_ = frame; }
    // The result bitmap (Image2), overwritten whole by every completed run.
    const ColorFrame& result() const { return result_; }

    void setText(ParameterField field, const std::string& text);
    ConversionSettings conversion;

    // RunHost
    void repaint() override {}
    std::string parameterText(ParameterField field) override;
    ConversionSettings settings() const override { return conversion; }
    void grab() override {}
    void showFrame() override {}
    void release() override {}
    ColorValue pixel(int x, int y) const override { return frame_[PixelIndex(x, y)]; }
    void readFrame(ColorValue* out) const override;
    const ColorValue* frameData() const override { return frame_; }
    void setPixel(int x, int y, ColorValue color) override { result_[PixelIndex(x, y)] = color; }
    void writeFrame(const ColorValue* colors) override;
    ColorValue* frameBuffer() override { return result_.data(); }

  private:
    const ColorValue* frame_ = nullptr;
    ColorFrame result_;
    std::array<std::string, 7> texts_;
};

}  // namespace plate::localize
