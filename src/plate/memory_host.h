// A run host over a frame in memory for the tests and the benchmarks (production runs use the
// localization library's lean FrameHost). It records what the run asked of it, so that the run's
// contract can be checked.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "plate/run_host.h"

namespace plate {

class MemoryHost : public RunHost {
  public:
    // Starts with a white CaptureBitmap, a result image that shows nothing yet and the default
    // parameter texts.
    MemoryHost();

    // The frame that the next grab() copies into CaptureBitmap (PlaneSize colours, row-major).
    ColorFrame source;
    // CaptureBitmap: the last grabbed frame.
    ColorFrame captureBitmap;
    // The result bitmap (Image2) once a run has drawn it; empty until then.
    ColorFrame resultImage;
    // The frame that Image1 shows, CaptureBitmap as a completed run showed it; empty until a run
    // completes. Nothing displays it here, so it is not copied when shown: until the next grab it
    // is CaptureBitmap itself (a direct write to captureBitmap, which bypasses grab(), shows in
    // it too), and the grab hands CaptureBitmap's storage over to it.
    const ColorFrame& shownFrame() const { return showsCapture_ ? captureBitmap : shownFrame_; }

    void setText(ParameterField field, std::string text);
    const std::string& text(ParameterField field) const;
    ConversionSettings conversionSettings;

    // What the run did, in order: "repaint", "text Edit10", "grab", "release", "show", ...
    std::vector<std::string> calls;
    int grabs = 0, releases = 0;
    bool held() const { return grabs != releases; }
    // Called on every parameterText(), before the text is returned; tests use it to look at the
    // engine's state at the moment of a conversion.
    std::function<void(ParameterField)> onParameterText;

    // RunHost
    void repaint() override;
    std::string parameterText(ParameterField field) override;
    ConversionSettings settings() const override { return conversionSettings; }
    void grab() override;
    void showFrame() override;
    void release() override;
    ColorValue pixel(int x, int y) const override;
    void readFrame(ColorValue* out) const override;
    const ColorValue* frameData() const override { return captureBitmap.data(); }
    void setPixel(int x, int y, ColorValue color) override;
    void writeFrame(const ColorValue* colors) override;
    ColorValue* frameBuffer() override;

  private:
    std::array<std::string, 7> texts_;
    ColorFrame shownFrame_;
    bool showsCapture_ = false;
};

}  // namespace plate
