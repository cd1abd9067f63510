/*
 * Runs a localizer on the newest offered frame and reports boxes in preview pixels. offer() puts a
 * job into the single slot waiting_; work() on the worker thread, or runWaitingFrame() on the
 * caller's, takes it out, run() localizes it and finished carries the result. mutex_ guards
 * waiting_, skipped_ and stopping_. The localizer and the buffers colors_, fullGray_ and found_
 * are used without it, so jobs must run on one thread at a time.
 */
#include "app/live_runner.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "app/full_frame_localization.h"
#include "app/live_overlay.h"
#include "app/window_reading.h"

namespace app {

void ShownPlates(const plate::localize::Localization& found, QSize pictureSize,
                 std::vector<plate::Box>& boxes, std::vector<QString>& readings) {
    boxes.clear();
    readings.clear();
    for (const plate::localize::Plate& plate : found.plates) {
        // Each plate is tested by itself so that its box and reading are added together: boxes[i]
        // and readings[i] belong to the same plate.
        if (ShownBoxes({plate.box}).empty()) continue;
        boxes.push_back(BoxesInFrame({plate.box}, pictureSize).front());
        readings.push_back(ReadingText(plate));
    }
}

void FrameColors(const QImage& frame, plate::ColorFrame& colors) {
    // Starts all black, so a smaller picture leaves black to its right and below. A larger one is
    // cut, not scaled: 640 x 480 gives its top-left 384 x 288.
    colors.assign(plate::PlaneSize, plate::MakeColor(0, 0, 0));
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(rgb.width(), plate::FrameWidth);
    const int height = std::min(rgb.height(), plate::FrameHeight);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        plate::ColorValue* out = colors.data() + plate::PixelIndex(0, y);
        for (int x = 0; x < width; ++x)
            out[x] = plate::MakeColor(unsigned(qRed(in[x])), unsigned(qGreen(in[x])),
                                      unsigned(qBlue(in[x])));
    }
}

// The flags are read from localizer_, since the parameter has been moved from; localizer_ must
// therefore be declared before them. A localizer that reads plates wants full frames even if it
// finds its boxes on the small one.
LiveRunner::LiveRunner(std::unique_ptr<plate::localize::Localizer> localizer, Mode mode,
                       QObject* parent)
    : QObject(parent),
      localizer_(std::move(localizer)),
      readsFullFrames_(ReadsFullFrames(*localizer_)),
      wantsFullFrames_(readsFullFrames_ || localizer_->reading().read) {
    qRegisterMetaType<LiveResult>();
    // Started last, when the members that work() uses at once are initialized.
    if (mode == Mode::Thread) worker_ = std::thread([this] { work(); });
}

LiveRunner::~LiveRunner() {
    {
        // Set under the lock, so the worker cannot miss it between testing its condition and
        // falling asleep.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Waits for a run in progress to end. A manual runner has no thread to join.
    if (worker_.joinable()) worker_.join();
}

void LiveRunner::offer(const QImage& frame, ParameterTexts parameters, const QImage& full) {
    {
        const std::lock_guard lock(mutex_);
        // A job replaced before it started counts as skipped: three offers during one long run
        // leave the third waiting and add 2.
        if (waiting_) ++skipped_;
        waiting_ = Job{frame, std::move(parameters), full};
    }
    wake_.notify_one();
}

bool LiveRunner::runWaitingFrame() {
    std::optional<Job> job;
    {
        const std::lock_guard lock(mutex_);
        // Empties the slot under the lock, so that the run itself needs none and a frame is run
        // once.
        job.swap(waiting_);
    }
    if (!job) return false;
    emit finished(run(*job));
    return true;
}

quint64 LiveRunner::skippedFrames() const {
    const std::lock_guard lock(mutex_);
    return skipped_;
}

void LiveRunner::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_; });
        // Tested before the job is taken, so a frame still waiting at destruction is not run.
        if (stopping_) return;
        const Job job = std::move(*waiting_);
        waiting_.reset();
        // Released for the run, so that offer() does not hold up the GUI thread until the
        // localizer is done.
        lock.unlock();
        LiveResult result = run(job);
        // Posted to the GUI thread; a runner destroyed meanwhile takes the posted call with it.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { emit finished(result); },
            Qt::QueuedConnection);
        lock.lock();
    }
}

LiveResult LiveRunner::run(const Job& job) {
    LiveResult result;
    result.frame = job.frame;
    // The run's time includes taking the picture in: at full size that is part of the cost.
    const auto start = std::chrono::steady_clock::now();
    // An exception leaving the worker thread would end the program, so each becomes the result's
    // error text.
    try {
        // A job without a full-size picture takes the small-frame path even when full ones are
        // wanted, so sources without pairs still get results.
        if (wantsFullFrames_ && !job.full.isNull()) {
            if (readsFullFrames_) {
                LocalizeFullFrame(*localizer_, job.full, fullGray_, found_);
            } else {
                // The engine's windows of the frame, given in the full frame's pixels and read
                // on its gray levels.
                const plate::finder::GrayView gray = FullFrameGrayView(job.full, fullGray_);
                FrameColors(job.frame, colors_);
                localizer_->localizeFrame(
                    {colors_, job.parameters, gray.width, gray.height, nullptr, gray}, found_);
            }
            // found_ is in the full picture's pixels here, so that size scales the boxes back; the
            // other branch passes the preview's own.
            ShownPlates(found_, job.full.size(), result.boxes, result.readings);
        } else {
            FrameColors(job.frame, colors_);
            localizer_->localizeFrame({colors_, job.parameters}, found_);
            ShownPlates(found_, QSize(plate::FrameWidth, plate::FrameHeight), result.boxes,
                        result.readings);
        }
    } catch (const std::exception& error) {
        result.error = QString::fromUtf8(error.what());
    } catch (...) {
        result.error = QStringLiteral("the localizer stopped");
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    // Set for failed runs too.
    result.runMilliseconds = spent.count();
    return result;
}

}  // namespace app
