// A localization run's host operations bound to the main window, through a narrow view of what
// a run reads and writes there: the panel it grabs, the two bitmaps, the fields, and the window's
// repaint and ShowPicture.
#pragma once

#include <QImage>
#include <functional>
#include <string>

#include "plate/run_host.h"

class QWidget;

namespace app {

struct WindowRunView {
    QWidget& panel;                 // Panel1, whose 384 x 288 pixels a grab renders
    QImage& capture;                // CaptureBitmap
    QImage& result;                 // ResultBitmap, always 384 x 288
    std::function<void()> repaint;  // at once, and what was written over the window goes
    std::function<std::string(plate::ParameterField)> text;  // a field's text as UTF-8
    std::function<void(bool resultDrawn)> show;              // the window's ShowPicture
};

class WindowRunHost : public plate::RunHost {
  public:
    explicit WindowRunHost(WindowRunView view) : view_(std::move(view)) {}

    // Repaints the window at once; what was written over it (the measurement) goes.
    void repaint() override { view_.repaint(); }
    std::string parameterText(plate::ParameterField field) override { return view_.text(field); }
    // Floating-point texts use the decimal separator of the user's regional settings.
    plate::ConversionSettings settings() const override;
    // Renders what Panel1 shows, all 384 x 288 pixels, into CaptureBitmap.
    void grab() override;
    // Shows CaptureBitmap and, when this run drew it, the result, together, so that a run
    // changes both pictures or neither.
    void showFrame() override { view_.show(drawn_); }
    // The grab holds nothing: rendering the panel needs no device context.
    void release() override {}

    plate::ColorValue pixel(int x, int y) const override;
    void readFrame(plate::ColorValue* out) const override;
    void setPixel(int x, int y, plate::ColorValue color) override;
    void writeFrame(const plate::ColorValue* colors) override;

  private:
    WindowRunView view_;
    bool drawn_ = false;
};

}  // namespace app
