// A localization run's host operations bound to the main window.
#pragma once

#include "plate/run_host.h"

class TForm1;

namespace app {

class WindowRunHost : public plate::RunHost {
public:
    explicit WindowRunHost(TForm1& form) : form_(form) {}

    // Repaints the window at once; what was written over it (the measurement) goes.
    void repaint() override;
    // The field's text as UTF-8.
    std::string parameterText(plate::ParameterField field) override;
    // Floating-point texts use the decimal separator of the user's regional settings.
    plate::ConversionSettings settings() const override;
    // Renders what Panel1 shows, all 384 x 288 pixels, into CaptureBitmap.
    void grab() override;
    // Gives Image1 its copy of CaptureBitmap and Image2 the result drawn in this run, together,
    // so that a run changes both pictures or neither.
    void showFrame() override;
    // The grab holds nothing: rendering the panel needs no device context.
    void release() override {}

    plate::ColorValue pixel(int x, int y) const override;
    void readFrame(plate::ColorValue* out) const override;
    // Draw into ResultBitmap, always 384 x 288.
    void setPixel(int x, int y, plate::ColorValue color) override;
    void writeFrame(const plate::ColorValue* colors) override;

private:
    TForm1& form_;
    bool drawn_ = false;
};

}  // namespace app
