// The edge-density localizer's run host: the frame the run reads (the caller's, not copied), the
// result image it draws and the parameter texts, all kept from run to run, so that a localizer
// allocates and faults in its planes once, not per frame. Nothing is shown and nothing recorded.
#pragma once

#include <array>
#include <optional>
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
    long double convertFloat(const std::string& text) override;
    std::int32_t convertInt(const std::string& text) override;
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

    // The field whose text the last run could not convert, which stopped it; none when every
    // conversion it made succeeded. The run converts each text right after asking for it.
    std::optional<ParameterField> unconverted() const { return unconverted_; }
    void clearUnconverted() { unconverted_.reset(); }

  private:
    const ColorValue* frame_ = nullptr;
    ColorFrame result_;
    std::array<std::string, 7> texts_;
    ParameterField asked_ = ParameterField::Edit1;
    std::optional<ParameterField> unconverted_;
};

}  // namespace plate::localize
