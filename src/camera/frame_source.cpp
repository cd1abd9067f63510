#include "camera/frame_source.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QFileInfo>
#include <QMetaObject>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

#include "camera/camera_log.h"
#include "camera/full_frame_images.h"
#include "camera/pipeline_plan.h"
#include "camera/sample_image.h"
#include "camera/still_picture.h"
#include "video/decoder_watch.h"
#include "video/gst_handle.h"
#include "video/gst_start.h"

namespace camera {

using plate::video::AdoptFloating;
using plate::video::BusHandle;
using plate::video::ElementHandle;
using plate::video::SampleHandle;

namespace {

// Appsink settings: keep one frame at most and drop older ones, so that a busy GUI thread never
// makes the pipeline queue frames; present frames at their time, so that a file plays at its pace.
constexpr guint SinkMaxBuffers = 1;
constexpr gboolean SinkDrop = TRUE;
constexpr gboolean SinkSync = TRUE;

// The size of a video file, which bounds its frames; none for other sources (a still picture
// has the limit of pictures).
std::optional<std::uint64_t> FileBytes(const SourceChoice& choice) {
    if (choice.kind != SourceKind::VideoFile) return {};
    const QFileInfo file(choice.location);
    if (!file.exists()) return {};
    return std::uint64_t(file.size());
}

}  // namespace

// Everything the streaming threads touch. It lives from the start of a session to its stop, and
// stopping sets the pipeline to NULL, which joins those threads before anything here goes away.
struct FrameSource::Stream {
    ElementHandle pipeline;
    BusHandle bus;
    std::unique_ptr<plate::video::DecoderWatch> watch;
    bool loopAtEnd = false;
    // GUI thread: whether a frame came since the start or the last rewind.
    bool framePassed = false;
    // Posted to the GUI thread; they carry the session id and nothing of the stream itself.
    std::function<void()> postFrameNotice;
    std::function<void(BusEvent)> postBusEvent;

    // The newest frame, and whether a notice for it is on its way to the GUI thread.
    std::mutex mailboxMutex;
    QImage newest;
    bool noticePending = false;

    // With full frames: the newest picture of each branch with its timestamp; when the two carry
    // the same one they came from the same buffer and make the pair for the GUI thread.
    bool fullFrames = false;
    std::function<void()> postPairNotice;
    QImage lastFrame, lastFull, pairFrame, pairFull;
    GstClockTime lastFramePts = GST_CLOCK_TIME_NONE, lastFullPts = GST_CLOCK_TIME_NONE,
                 pairedPts = GST_CLOCK_TIME_NONE;
    bool pairPending = false;
    // The full-size branch's streaming thread only.
    FullFrameImages fullImages;
    // Whether pairs are made (FrameSource::setFullFramesWanted). While they are not, the two
    // newest full-size samples are kept by reference with their timestamps, and the newest
    // frames' timestamps by their images' keys, so that a frame's full-size picture can be made
    // when it is asked for. Two: the frame the preview shows may be one notice behind.
    std::atomic<bool> fullWanted{true};
    // Whether the full-size pictures are gray (FrameSource::setFullFramesGray).
    std::atomic<bool> fullGray{false};
    struct KeptFull {
        GstClockTime pts = GST_CLOCK_TIME_NONE;
        SampleHandle sample;
    };
    struct KeptFrame {
        qint64 key = 0;
        GstClockTime pts = GST_CLOCK_TIME_NONE;
    };
    std::array<KeptFull, 2> keptFull;
    std::array<KeptFrame, 4> keptFrames;
    std::size_t nextFull = 0, nextFrame = 0;

    ~Stream() {
        if (pipeline) gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        if (bus) gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
        watch.reset();
    }

    void put(QImage frame) {
        bool notify = false;
        {
            const std::lock_guard lock(mailboxMutex);
            newest = std::move(frame);
            notify = !std::exchange(noticePending, true);
        }
        if (notify) postFrameNotice();
    }

    QImage take() {
        const std::lock_guard lock(mailboxMutex);
        noticePending = false;
        return std::exchange(newest, QImage());
    }

    // Streaming threads: the newest picture of one branch.
    void offer(QImage picture, GstClockTime pts, bool isFull) {
        if (!GST_CLOCK_TIME_IS_VALID(pts)) return;  // nothing to pair it by
        bool notify = false;
        {
            const std::lock_guard lock(mailboxMutex);
            (isFull ? lastFull : lastFrame) = std::move(picture);
            (isFull ? lastFullPts : lastFramePts) = pts;
            if (lastFramePts == lastFullPts && pts != pairedPts) {
                pairedPts = pts;
                pairFrame = lastFrame;
                pairFull = lastFull;
                notify = !std::exchange(pairPending, true);
            }
        }
        if (notify) postPairNotice();
    }

    // Streaming threads, while pairs are not wanted.
    void keepFull(SampleHandle sample, GstClockTime pts) {
        const std::lock_guard lock(mailboxMutex);
        keptFull[nextFull] = {pts, std::move(sample)};
        nextFull = (nextFull + 1) % keptFull.size();
    }
    void keepFrame(const QImage& frame, GstClockTime pts) {
        const std::lock_guard lock(mailboxMutex);
        keptFrames[nextFrame] = {frame.cacheKey(), pts};
        nextFrame = (nextFrame + 1) % keptFrames.size();
    }
    // GUI thread: the kept full-size sample of the frame with that image key, or none.
    SampleHandle keptFullOf(qint64 key) {
        const std::lock_guard lock(mailboxMutex);
        for (const KeptFrame& frame : keptFrames) {
            if (frame.key != key || !GST_CLOCK_TIME_IS_VALID(frame.pts)) continue;
            for (const KeptFull& full : keptFull)
                if (full.sample && full.pts == frame.pts) return full.sample;
        }
        return {};
    }
    void dropKept() {
        const std::lock_guard lock(mailboxMutex);
        keptFull = {};
        keptFrames = {};
    }

    std::pair<QImage, QImage> takePair() {
        const std::lock_guard lock(mailboxMutex);
        pairPending = false;
        return {std::exchange(pairFrame, QImage()), std::exchange(pairFull, QImage())};
    }

    // Streaming thread.
    static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer data) {
        auto* stream = static_cast<Stream*>(data);
        const SampleHandle sample = SampleHandle::adopt(gst_app_sink_pull_sample(sink));
        QImage frame = SampleToImage(sample.get());
        if (frame.isNull()) return GST_FLOW_OK;
        if (stream->fullFrames) {
            if (stream->fullWanted.load(std::memory_order_relaxed))
                stream->offer(frame, SampleTime(sample.get()), false);
            else
                stream->keepFrame(frame, SampleTime(sample.get()));
        }
        stream->put(std::move(frame));
        return GST_FLOW_OK;
    }

    // Streaming thread of the full-size branch.
    static GstFlowReturn OnNewFullSample(GstAppSink* sink, gpointer data) {
        SampleHandle sample = SampleHandle::adopt(gst_app_sink_pull_sample(sink));
        auto* stream = static_cast<Stream*>(data);
        if (!stream->fullWanted.load(std::memory_order_relaxed)) {
            const GstClockTime pts = SampleTime(sample.get());
            stream->keepFull(std::move(sample), pts);
            return GST_FLOW_OK;
        }
        GstBuffer* buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
        QImage image = FullImage(sample.get(), stream->fullImages,
                                 stream->fullGray.load(std::memory_order_relaxed));
        if (!image.isNull()) stream->offer(std::move(image), GST_BUFFER_PTS(buffer), true);
        return GST_FLOW_OK;
    }

    // A BGRx sample of the full-size branch as an image of `images`, read in place from the
    // mapped buffer (its gray levels when `gray`); null for anything else.
    static QImage FullImage(GstSample* sample, FullFrameImages& images, bool gray) {
        GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
        GstVideoInfo info;
        if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
            GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx)
            return {};
        GstVideoFrame mapped;
        if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) return {};
        QImage image =
            images.take(static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0)),
                        std::size_t(GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0)),
                        GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                        gray ? FullFrameImages::Kind::Gray : FullFrameImages::Kind::Colour);
        gst_video_frame_unmap(&mapped);
        return image;
    }

    static GstClockTime SampleTime(GstSample* sample) {
        GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
        return buffer ? GST_BUFFER_PTS(buffer) : GST_CLOCK_TIME_NONE;
    }

    // Any thread that posts on the bus. Errors and the end of the stream go to the GUI thread;
    // everything else is dropped here, so that the bus never piles messages up.
    static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
        auto* stream = static_cast<Stream*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_ERROR: {
                GError* error = nullptr;
                gst_message_parse_error(message, &error, nullptr);
                BusEvent event{BusEvent::Kind::Error,
                               error ? QString::fromUtf8(error->message) : QString()};
                if (error) g_error_free(error);
                stream->postBusEvent(std::move(event));
                break;
            }
            case GST_MESSAGE_EOS:
                stream->postBusEvent(BusEvent{BusEvent::Kind::EndOfStream, {}});
                break;
            default:
                break;
        }
        return GST_BUS_DROP;
    }
};

FrameSource::FrameSource(SourceChoice choice, QObject* parent)
    : QObject(parent), choice_(std::move(choice)) {
    stillTimer_.setInterval(1000 / PreviewFramesPerSecond);
    connect(&stillTimer_, &QTimer::timeout, this, [this] { showStill(); });
}

FrameSource::~FrameSource() { stop(); }

void FrameSource::stop() {
    ++session_;
    stream_.reset();
    stillTimer_.stop();
    still_ = QImage();
    stillFull_ = QImage();
}

void FrameSource::showStill() {
    if (still_.isNull()) return;
    emit frameReady(still_);
    // A still picture's pair is made once: sending it costs nothing.
    if (fullFrames_ && !stillFull_.isNull()) emit framePairReady(still_, stillFull_);
}

void FrameSource::setFullFramesWanted(bool wanted) {
    fullFramesWanted_ = wanted;
    if (!stream_) return;
    stream_->fullWanted = wanted;
    // Kept buffers go back to the pipeline (a camera's pool is small) once pairs come again.
    if (wanted) stream_->dropKept();
}

void FrameSource::setFullFramesGray(bool gray) {
    fullFramesGray_ = gray;
    if (stream_) stream_->fullGray = gray;
}

QImage FrameSource::fullFrameOf(const QImage& frame) {
    if (frame.isNull() || !fullFrames_) return {};
    if (!still_.isNull()) return frame.cacheKey() == still_.cacheKey() ? stillFull_ : QImage();
    if (!stream_) return {};
    const SampleHandle sample = stream_->keptFullOf(frame.cacheKey());
    return sample ? Stream::FullImage(sample.get(), fullImages_, fullFramesGray_) : QImage();
}

void FrameSource::start() {
    stop();
    if (choice_.kind == SourceKind::ImageFile) {
        // Read when the command line was parsed, or now for a choice made in code.
        QImage frame = choice_.stillFrame;
        if (frame.isNull() && IsSharedReaderPicture(choice_.location)) {
            try {
                frame = ReadStillFrame(choice_.location);
            } catch (const std::exception& error) {
                return fail(QString::fromUtf8(error.what()));
            }
        }
        if (!frame.isNull() && fullFrames_) {
            try {
                stillFull_ = ReadFullStillFrame(choice_.location);
            } catch (const std::exception& error) {
                return fail(QString::fromUtf8(error.what()));
            }
        }
        if (!frame.isNull()) return startStill(std::move(frame));
    }
    const PipelinePlan plan = PlanPipeline(choice_, fullFrames_);
    if (plan.description.isEmpty()) return;  // no source: the panel keeps its own face
    if (!plate::video::GstreamerReady()) return fail(QStringLiteral("GStreamer is not available"));

    GError* error = nullptr;
    ElementHandle pipeline =
        AdoptFloating(gst_parse_launch(plan.description.toUtf8().constData(), &error));
    if (error) {
        const QString reason = QString::fromUtf8(error->message);
        g_error_free(error);
        return fail(reason);
    }
    if (!pipeline) return fail(QStringLiteral("no pipeline"));

    const ElementHandle source =
        ElementHandle::adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), SourceElementName));
    const ElementHandle sink =
        ElementHandle::adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), SinkElementName));
    const ElementHandle convert = ElementHandle::adopt(
        gst_bin_get_by_name(GST_BIN(pipeline.get()), plate::video::ConvertElementName));
    if (!source || !sink || !convert)
        return fail(QStringLiteral("pipeline without source or sink"));
    if (!plan.locationProperty.isEmpty())
        g_object_set(source.get(), plan.locationProperty.constData(),
                     plan.locationValue.toUtf8().constData(), nullptr);

    auto stream = std::make_unique<Stream>();
    Stream* const raw = stream.get();
    const quint64 session = session_;
    stream->loopAtEnd = plan.loopAtEnd;
    // Frames above the pixel limit are refused as the command line refuses them; the refusal
    // comes as an error on the bus. The decoders keep their own number of threads: a live
    // preview wants every core it can get.
    plate::video::DecoderLimits limits;
    limits.fileBytes = FileBytes(choice_);
    limits.maxPixels = plate::video::MaxFramePixels(limits.fileBytes);
    stream->watch =
        std::make_unique<plate::video::DecoderWatch>(pipeline.get(), convert.get(), limits);
    stream->postFrameNotice = [this, session] {
        QMetaObject::invokeMethod(
            this, [this, session] { deliverFrame(session); }, Qt::QueuedConnection);
    };
    stream->fullFrames = fullFrames_;
    stream->fullWanted = fullFramesWanted_;
    stream->fullGray = fullFramesGray_;
    stream->postPairNotice = [this, session] {
        QMetaObject::invokeMethod(
            this, [this, session] { deliverPair(session); }, Qt::QueuedConnection);
    };
    stream->postBusEvent = [this, session](BusEvent event) {
        QMetaObject::invokeMethod(
            this, [this, session, event = std::move(event)] { handleBusEvent(session, event); },
            Qt::QueuedConnection);
    };

    g_object_set(sink.get(), "max-buffers", SinkMaxBuffers, "drop", SinkDrop, "sync", SinkSync,
                 "emit-signals", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &Stream::OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, raw, nullptr);
    if (fullFrames_) {
        const ElementHandle full =
            ElementHandle::adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), FullSinkElementName));
        if (!full) return fail(QStringLiteral("pipeline without a full-size sink"));
        g_object_set(full.get(), "max-buffers", SinkMaxBuffers, "drop", SinkDrop, "sync", SinkSync,
                     "emit-signals", FALSE, nullptr);
        GstAppSinkCallbacks fullCallbacks{};
        fullCallbacks.new_sample = &Stream::OnNewFullSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(full.get()), &fullCallbacks, raw, nullptr);
    }

    stream->bus = BusHandle::adopt(gst_element_get_bus(pipeline.get()));
    gst_bus_set_sync_handler(stream->bus.get(), &Stream::OnBusMessage, raw, nullptr);
    stream->pipeline = std::move(pipeline);
    stream_ = std::move(stream);

    qCInfo(lcCamera) << "starting" << DisplayText(choice_);
    if (gst_element_set_state(raw->pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail(QStringLiteral("the pipeline did not start"));
}

void FrameSource::startStill(QImage frame) {
    qCInfo(lcCamera) << "showing" << DisplayText(choice_);
    still_ = std::move(frame);
    stillTimer_.start();
    // The first frame at once rather than one period later.
    const quint64 session = session_;
    QMetaObject::invokeMethod(
        this,
        [this, session] {
            if (session == session_) showStill();
        },
        Qt::QueuedConnection);
}

void FrameSource::deliverFrame(quint64 session) {
    if (session != session_ || !stream_) return;
    QImage frame = stream_->take();
    if (frame.isNull()) return;
    stream_->framePassed = true;
    emit frameReady(frame);
}

void FrameSource::deliverPair(quint64 session) {
    if (session != session_ || !stream_) return;
    auto [frame, full] = stream_->takePair();
    if (frame.isNull() || full.isNull()) return;
    emit framePairReady(frame, full);
}

void FrameSource::handleBusEvent(quint64 session, const BusEvent& event) {
    if (session != session_ || !stream_) return;
    if (event.kind == BusEvent::Kind::Error) return fail(event.text);
    // A file that decodes to nothing ends without an error, and would otherwise loop forever.
    if (!stream_->framePassed) return fail(QStringLiteral("the stream ended without a picture"));
    if (!stream_->loopAtEnd) return;  // a stream that ends keeps its last frame on the panel
    stream_->framePassed = false;
    const bool rewound = gst_element_seek_simple(
        stream_->pipeline.get(), GST_FORMAT_TIME,
        static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
    if (!rewound) fail(QStringLiteral("the video could not be rewound"));
}

void FrameSource::fail(const QString& reason) {
    qCInfo(lcCamera) << "source stopped:" << DisplayText(choice_) << "-"
                     << RedactSecrets(reason, choice_);
    stop();
    emit failed();
}

}  // namespace camera
