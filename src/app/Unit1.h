// The main window: its controls come from the window description (Unit1.ui) under their own
// names, the handlers are named after their control and event.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <memory>
#include <vector>

#include "app/full_frame_localization.h"
#include "app/process_engine.h"
#include "camera/source_choice.h"
#include "localize/box.h"
#include "plate/parameters.h"
#include "ui_Unit1.h"

class QLineEdit;

namespace app {
class LiveLocalization;
class RegionMenu;
}  // namespace app

namespace camera {
class FrameSource;
class PreviewWidget;
}  // namespace camera

class TForm1 : public QMainWindow, public Ui::TForm1 {
    Q_OBJECT
  public:
    // Builds the window, then runs the creation handler Timer. `source` feeds the preview;
    // `engine` holds the planes that outlive a run (the process's own unless a test brings one).
    explicit TForm1(camera::SourceChoice source = camera::SourceChoice::Default(),
                    plate::LocalizationEngine& engine = app::ProcessEngine(),
                    QWidget* parent = nullptr);
    ~TForm1() override;

    // What a menu command made, shown at once: CaptureBitmap in Image1 with `boxes` framed over
    // it, and ResultBitmap in Image2 when the command drew one. Both commands end here.
    void ShowPicture(bool resultDrawn, const std::vector<plate::Box>& boxes);

    // Handlers. Each may throw; the window's connections show what leaves them (app::RunHandler).
    // Timer: the creation handler, connects the camera into Panel1 and lays the window out.
    void Timer();
    // One localization run.
    void N2Click();
    // "字元列局部化": grabs the frame as a run does and localizes it with the character-row
    // finder, on the same frame at the source's own size when the source gave it (the grabbed
    // frame otherwise); its boxes, in the grabbed frame's pixels, keep the frame's pixels in the
    // result image and are framed over Image1, the best in green and the second in yellow with
    // their scores.
    void CharacterRowsClick();
    // Saves the grabbed frame and the result image.
    void Bmp1Click();
    // The measurement tool.
    void Image1MouseDown(Qt::MouseButton Button, int X, int Y);

    QLineEdit* ParameterEdit(plate::ParameterField field) const;
    // Live localization over the preview, off at start; it has an engine of its own.
    app::LiveLocalization* Live() const { return live_.get(); }
    plate::LocalizationEngine& Engine() const { return engine_; }

    // The grabbed frame, 24 bits per pixel; 384 x 288 and white from the layout to the first grab.
    QImage CaptureBitmap;
    // The result image that Image2 shows once a run has drawn it: 384 x 288, 24 bits per pixel,
    // white until then, so that a save before the first run writes a valid white picture.
    QImage ResultBitmap;
    // The live preview inside Panel1 (the capture window).
    camera::PreviewWidget* CaptureWindow = nullptr;
    // The measurement tool's corners, in Image1's (= the frame's) coordinates.
    QPoint MeasureStart;
    QPoint MeasureEnd;

    // The menu command of CharacterRowsClick, in "車牌辨識" after N2.
    QAction* CharacterRows = nullptr;
    // "地區格式", the region of the readings of CharacterRowsClick and live localization: last in
    // "車牌辨識" and in the preview's context menu.
    app::RegionMenu* Regions = nullptr;

  private:
    void AddMenuCommands();
    void ConnectCamera();
    void LayOut();

    camera::SourceChoice source_;
    plate::LocalizationEngine& engine_;
    camera::FrameSource* frames_ = nullptr;
    std::unique_ptr<app::LiveLocalization> live_;
    // The source's latest frames with their full-size frames, for CharacterRowsClick.
    app::RecentPairs pairs_;
    plate::finder::GrayPicture fullGray_;
    // The gray levels of the frame that CharacterRowsClick grabbed.
    std::vector<double> characterRowsGray_;
    // The gray levels of the frame the last menu command grabbed, which the measurement tool
    // reads, so that it measures the picture Image1 shows: the engine's GrayPlane after N2Click
    // (and before any command), characterRowsGray_ after CharacterRowsClick.
    const double* measuredGray_ = nullptr;
};

// The one instance, while it exists.
extern TForm1* Form1;
