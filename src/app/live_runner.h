// Runs a localizer on the newest preview frame, off the GUI thread. There is one place for a
// waiting frame: a frame that comes while a run is busy takes the place of the one waiting, so a
// localizer slower than the frames skips frames instead of queueing them, and the GUI thread never
// waits for a run.
#pragma once

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "finder/gray_picture.h"
#include "localize/box.h"
#include "localize/localizer.h"

namespace app {

// The window's seven parameter texts and how to convert them, as they stood when the frame was
// shown; taken on the GUI thread, since the fields live there.
using ParameterTexts = plate::localize::FrameParameters;

struct LiveResult {
    std::vector<plate::Box> boxes;  // what the overlay shows (ShownBoxes), in frame pixels
    std::vector<QString> readings;  // each box's reading (ReadingText), empty when not read
    QString error;                  // why the run stopped; empty when it completed
    double runMilliseconds = 0;     // the localizer's own time for the frame
    QImage frame;                   // the 384 x 288 frame that was localized
};

class LiveRunner : public QObject {
    Q_OBJECT
  public:
    enum class Mode {
        Thread,  // a worker thread runs each frame as soon as it can
        Manual,  // frames wait for runWaitingFrame(): tests drive the runs one by one
    };

    LiveRunner(std::unique_ptr<plate::localize::Localizer> localizer, Mode mode,
               QObject* parent = nullptr);
    // Lets a run in progress finish, then ends the worker; its result is not delivered.
    ~LiveRunner() override;

    // GUI thread: the frame the preview shows now, with the parameter texts of the moment, and
    // the same frame at the source's own size when the source gives it. A localizer that reads
    // pictures at their own size localizes `full`; the edge-density localizer localizes the
    // frame and, when it reads, reads its windows on `full`. Either way the boxes come back in
    // the frame's pixels through the library's mapping. Without `full` the frame alone is used.
    void offer(const QImage& frame, ParameterTexts parameters, const QImage& full = QImage());

    // Whether the runs use full-size frames when they are given them.
    bool wantsFullFrames() const { return wantsFullFrames_; }
    // The runs' localizer; its reading options are set before the first run and stay.
    const plate::localize::Localizer& localizer() const { return *localizer_; }

    // Manual mode: runs the waiting frame on the calling thread and emits finished() before
    // returning. False when no frame waits.
    bool runWaitingFrame();

    // Frames that were replaced before a run took them.
    quint64 skippedFrames() const;

  signals:
    // On the GUI thread, once per run, in the order of the runs.
    void finished(const app::LiveResult& result);

  private:
    struct Job {
        QImage frame;
        ParameterTexts parameters;
        QImage full;
    };

    void work();
    LiveResult run(const Job& job);

    std::unique_ptr<plate::localize::Localizer> localizer_;  // used by one run at a time
    plate::localize::Localization found_;
    bool readsFullFrames_ = false;  // the localizer reads pictures at their own size
    bool wantsFullFrames_ = false;
    plate::ColorFrame colors_;             // the frame as the localizer takes it
    plate::finder::GrayPicture fullGray_;  // a full-size frame's gray levels
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> waiting_;
    quint64 skipped_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

// The plates worth drawing (ShownBoxes), as boxes of the 384 x 288 frame (from a picture of
// `pictureSize`, the library's mapping; the frame's own size leaves them as they are), and their
// readings.
void ShownPlates(const plate::localize::Localization& found, QSize pictureSize,
                 std::vector<plate::Box>& boxes, std::vector<QString>& readings);

// The frame's pixels as a localizer takes them: FrameWidth x FrameHeight from the top-left
// corner, black where a smaller picture leaves the frame uncovered, as the preview shows it.
void FrameColors(const QImage& frame, plate::ColorFrame& colors);

}  // namespace app

Q_DECLARE_METATYPE(app::LiveResult)
