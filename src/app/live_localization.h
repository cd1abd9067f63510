// Live localization: a checkable command that localizes every frame the preview shows, off the
// GUI thread, and draws the boxes over the preview with the frames per second and the run's time.
// Its commands sit in the preview panel's context menu (right click) and, after the designed
// command, in "車牌辨識"; they work by their shortcuts anywhere in the window. Off at start.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "app/live_runner.h"
#include "app/rate_meter.h"

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace camera {
class PreviewWidget;
}

namespace app {

class LiveOverlay;
struct LocalizerOption;

class LiveLocalization : public QObject {
    Q_OBJECT
  public:
    // `panel` holds `preview`; the overlay is laid over the panel's frame area. `parameters`
    // reads the window's fields at the moment a frame is shown.
    LiveLocalization(QWidget& panel, camera::PreviewWidget& preview,
                     std::function<ParameterTexts()> parameters);
    // Ends the runs while the panel and the overlay still exist.
    ~LiveLocalization() override;

    // "即時局部化": checkable, Ctrl+Shift+L.
    QAction* toggleAction() const { return toggle_; }
    // "局部化方法": one checkable command per localizer, the first checked at start.
    QMenu* localizerMenu() const { return menu_.get(); }
    LiveOverlay* overlay() const { return overlay_; }

    bool isOn() const { return runner_ != nullptr; }

    // The source's pairs (camera::FrameSource::framePairReady): a localizer that reads pictures
    // at their own size runs on the full-size frame of each, and a reading one reads there. Such
    // a localizer takes the frames the preview shows only while its source has given no pair,
    // so that a source without pairs is localized all the same.
    void offerPair(const QImage& frame, const QImage& full);
    // Turns live localization on with the localizer of that option (one of LiveLocalizers()).
    void start(const LocalizerOption& option);
    // The window's reading changed (its region): a run in progress goes on with a new localizer
    // that reads as the window now does.
    void readingChanged();

    // For tests: runs wait until runWaitingFrame() runs the newest frame on the calling thread.
    // Set it before turning live localization on.
    void setManualRuns(bool manual) { manual_ = manual; }
    bool runWaitingFrame();
    const LiveRunner* runner() const { return runner_.get(); }

  signals:
    // Whether the runs now take full-size frames (offerPair): on while a localizer that reads
    // them runs, off when live localization is off, so that the source copies full-size frames
    // only while they are used.
    void fullFramesWanted(bool wanted);

  private:
    void switchOn(bool on);
    void restart();
    void frameShown(const QImage& frame);
    void showResult(const LiveResult& result);
    void frameCleared();

    std::function<ParameterTexts()> parameters_;
    QAction* toggle_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    QActionGroup* localizers_ = nullptr;
    LiveOverlay* overlay_ = nullptr;
    std::unique_ptr<LiveRunner> runner_;
    RateMeter meter_;
    QString localizerName_;  // the running localizer's menu text, named in the status
    bool pairsSeen_ = false;
    bool manual_ = false;
};

}  // namespace app
