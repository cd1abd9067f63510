// A running source of preview frames. GStreamer delivers each frame on its streaming thread; that
// thread only keeps the newest frame and posts a notice to the GUI thread, which takes the frame
// and emits frameReady(). Every start begins a new session, and notices of an older session are
// dropped, so no frame of a stopped source ever reaches the window. A still picture that the
// shared reader takes (PNG, JPEG, BMP) needs no pipeline: its one frame is repeated on the GUI
// thread at the preview's pace, as a live source would deliver it.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "camera/full_frame_images.h"
#include "camera/source_choice.h"

namespace camera {

// What the bus reported, reduced on the streaming thread to what the GUI thread needs.
struct BusEvent {
    enum class Kind { Error, EndOfStream } kind = Kind::Error;
    QString text;  // the error's message, unredacted
};

class FrameSource : public QObject {
    Q_OBJECT
  public:
    explicit FrameSource(SourceChoice choice, QObject* parent = nullptr);
    ~FrameSource() override;
    FrameSource(const FrameSource&) = delete;
    FrameSource& operator=(const FrameSource&) = delete;

    // Builds the pipeline and sets it playing; a source that cannot be built or started, and one
    // that reports an error later, stops and emits failed(). Starting again restarts.
    void start();
    // Stops the pipeline; frames already posted are dropped.
    void stop();
    bool isRunning() const { return stream_ != nullptr || !still_.isNull(); }
    // Whether each frame also comes at the source's own size, paired with its 384 x 288 frame
    // (framePairReady). Takes effect at the next start(); frameReady() stays as it is.
    void setFullFrames(bool on) { fullFrames_ = on; }
    bool fullFrames() const { return fullFrames_; }
    // With full frames on: whether each pair is made and sent (framePairReady), which copies every
    // full-size frame, 3.7 MB at 1280 x 720, 30 times a second. While they are not wanted (on at
    // start; takes effect at once) the source only keeps its two newest full-size buffers, by
    // reference, for fullFrameOf().
    void setFullFramesWanted(bool wanted);
    bool fullFramesWanted() const { return fullFramesWanted_; }
    // Whether the full-size pictures (the pairs' and fullFrameOf()'s) are the frames' gray levels,
    // a Format_Grayscale8 image (camera::GrayOfBgrx), rather than Format_RGB32 copies: for a
    // window that only reads them (the finder and the reader read gray), a quarter of the bytes
    // and no conversion afterwards. Off at start; takes effect at once. A still picture's pair
    // stays in colour: it is made once.
    void setFullFramesGray(bool gray);
    bool fullFramesGray() const { return fullFramesGray_; }
    // The full-size frame of `frame` (an image that frameReady() gave), made now from the buffer
    // kept for it; null when that buffer is no longer kept, or without full frames. GUI thread.
    QImage fullFrameOf(const QImage& frame);
    const SourceChoice& choice() const { return choice_; }

  signals:
    // A 384 x 288 Format_RGB32 frame, on the GUI thread.
    void frameReady(const QImage& frame);
    // With full frames on: a frame as frameReady() gives it and the same buffer at the source's
    // own size (at most 1920 x 1080, area-averaged, aspect kept), both Format_RGB32 (the second
    // Format_Grayscale8 with setFullFramesGray), on the GUI thread. A pair may be skipped when the
    // GUI thread is busy, as frames are.
    void framePairReady(const QImage& frame, const QImage& full);
    // The source stopped for good; nothing is shown to the user.
    void failed();

  private:
    struct Stream;

    void startStill(QImage frame);
    void showStill();
    void deliverFrame(quint64 session);
    void deliverPair(quint64 session);
    void handleBusEvent(quint64 session, const BusEvent& event);
    void fail(const QString& reason);

    SourceChoice choice_;
    quint64 session_ = 0;
    std::unique_ptr<Stream> stream_;
    bool fullFrames_ = false;
    bool fullFramesWanted_ = true;
    bool fullFramesGray_ = false;
    // The frame of a still picture while it is shown (and at full size, with full frames on), and
    // the clock that repeats it.
    QImage still_, stillFull_;
    QTimer stillTimer_;
    // fullFrameOf()'s images; the streaming thread has its own.
    FullFrameImages fullImages_;
};

}  // namespace camera
