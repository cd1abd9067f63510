#include "video/video_reader.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "video/decoder_watch.h"
#include "video/full_frame.h"
#include "video/gst_handle.h"
#include "video/gst_start.h"
#include "video/source_pipeline.h"
#include "video/stream_address.h"

namespace plate::video {

namespace {

// Frames wait in the sink while the engine is busy, and the stream waits when they are this
// many: every frame reaches the engine, in order, and memory stays bounded.
constexpr guint SinkQueue = 4;
constexpr GstClockTime PollInterval = 100 * GST_MSECOND;

SourceRequest RequestFor(const std::string& input) {
    SourceRequest request;
    request.order = PixelOrder::Rgbx;
    if (const auto device = DeviceIndex(input)) {
        request.kind = SourceKind::Device;
        request.deviceIndex = *device;
    } else {
        request.kind = IsStreamAddress(input) ? SourceKind::Stream : SourceKind::VideoFile;
        request.location = input;
    }
    return request;
}

std::string Seconds(std::chrono::milliseconds span) {
    return std::to_string(span.count() / 1000) + "." + std::to_string(span.count() % 1000 / 100) +
           " s";
}

std::string Seconds(GstClockTime time) {
    return Seconds(std::chrono::milliseconds(time / GST_MSECOND));
}

// A file whose frames end this much before its stated duration was cut: more than a frame or
// two that a muxer may leave out, less than any cut that loses a scene.
constexpr GstClockTime CutTolerance = 500 * GST_MSECOND;

std::optional<std::uint64_t> FileBytes(const SourceRequest& request) {
    if (request.kind != SourceKind::VideoFile) return std::nullopt;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(request.location, error);
    if (error) return std::nullopt;
    return std::uint64_t(bytes);
}

}  // namespace

struct VideoReader::Pipeline {
    ElementHandle pipeline, sink, full, convert;
    BusHandle bus;
    std::unique_ptr<DecoderWatch> watch;
    bool live = false;
    bool file = false;
    // Where the stream time of the last frame that came ends; none before the first.
    std::optional<GstClockTime> lastEnd;

    ~Pipeline() {
        if (pipeline) gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }

    // The first error on the bus, redacted; none when there is none. Frames refused for their
    // size are the reason, whatever the decoders said after that.
    std::optional<std::string> error(const std::string& input) const {
        if (watch)
            if (auto refusal = watch->refusal()) return refusal;
        const MessageHandle message =
            MessageHandle::adopt(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
        if (!message) return std::nullopt;
        GError* error = nullptr;
        gst_message_parse_error(message.get(), &error, nullptr);
        std::string text = error && error->message ? error->message : "unknown error";
        if (error) g_error_free(error);
        return RedactSecrets(std::move(text), input);
    }

    // What the stream decodes to, before it is converted and fitted.
    struct Decoded {
        int width = 0, height = 0;
        // Luma coded from 16 (black) to 235 (white), which the converter hands over as it is
        // when asked for gray levels (it converts a colour source's to 0..255 itself).
        bool studioRange = false;
    };
    Decoded decoded() const {
        const PadHandle pad = PadHandle::adopt(gst_element_get_static_pad(convert.get(), "sink"));
        const CapsHandle caps =
            CapsHandle::adopt(pad ? gst_pad_get_current_caps(pad.get()) : nullptr);
        Decoded d;
        if (caps && gst_caps_get_size(caps.get()) > 0) {
            const GstStructure* s = gst_caps_get_structure(caps.get(), 0);
            gst_structure_get_int(s, "width", &d.width);
            gst_structure_get_int(s, "height", &d.height);
            // Caps without a colorimetry get GStreamer's default for their format and size.
            GstVideoInfo video;
            d.studioRange = gst_video_info_from_caps(&video, caps.get()) &&
                            GST_VIDEO_INFO_IS_YUV(&video) &&
                            video.colorimetry.range == GST_VIDEO_COLOR_RANGE_16_235;
        }
        return d;
    }

    // A file that ends more than CutTolerance before the duration its container states was cut
    // (or damaged): its demuxer ends the stream quietly where the data ends.
    std::optional<std::string> cutShort() const {
        gint64 duration = 0;
        if (!file || !lastEnd ||
            !gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &duration) ||
            duration <= 0 || *lastEnd + CutTolerance >= GstClockTime(duration))
            return std::nullopt;
        return "the video ends at " + Seconds(*lastEnd) + " of its " +
               Seconds(GstClockTime(duration)) + ": the file is cut short or damaged";
    }
};

VideoReader::VideoReader(const std::string& input, ReaderLimits limits, FrameSet frames)
    : pipeline_(std::make_unique<Pipeline>()), input_(input), limits_(limits) {
    if (!GstreamerReady()) throw VideoError("GStreamer is not available");
    SourceRequest request = RequestFor(input);
    request.fullFrames = frames == FrameSet::FittedAndFull;
    request.fullGrayOnly = frames == FrameSet::FullGray;
    const bool fitted = frames != FrameSet::FullGray, fullFrames = frames != FrameSet::Fitted;
    const SourcePipeline plan = DescribePipeline(request);
    GError* error = nullptr;
    pipeline_->pipeline = AdoptFloating(gst_parse_launch(plan.description.c_str(), &error));
    if (error) {
        const std::string text = error->message;
        g_error_free(error);
        throw VideoError("cannot build the video pipeline: " + text);
    }
    Pipeline& p = *pipeline_;
    GstBin* const bin = GST_BIN(p.pipeline.get());
    const ElementHandle source = ElementHandle::adopt(gst_bin_get_by_name(bin, SourceElementName));
    p.convert = ElementHandle::adopt(gst_bin_get_by_name(bin, ConvertElementName));
    if (!source || !p.convert) throw VideoError("cannot build the video pipeline");
    g_object_set(source.get(), plan.locationProperty.c_str(), plan.locationValue.c_str(), nullptr);
    for (const char* name :
         {fitted ? SinkElementName : nullptr, fullFrames ? FullSinkElementName : nullptr}) {
        if (!name) continue;
        ElementHandle sink = ElementHandle::adopt(gst_bin_get_by_name(bin, name));
        if (!sink) throw VideoError("cannot build the video pipeline");
        g_object_set(sink.get(), "max-buffers", SinkQueue, "drop", FALSE, "sync", FALSE,
                     "emit-signals", FALSE, nullptr);
        (name == FullSinkElementName ? p.full : p.sink) = std::move(sink);
    }
    DecoderLimits decoders;
    decoders.fileBytes = FileBytes(request);
    decoders.maxPixels = MaxFramePixels(decoders.fileBytes);
    decoders.decoderThreads = limits_.decoderThreads;
    p.watch = std::make_unique<DecoderWatch>(p.pipeline.get(), p.convert.get(), decoders);
    p.live = IsLiveAddress(input);
    p.file = request.kind == SourceKind::VideoFile;
    p.bus = BusHandle::adopt(gst_element_get_bus(p.pipeline.get()));
    if (gst_element_set_state(p.pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw VideoError(p.error(input_).value_or("the video could not be started"));
}

VideoReader::~VideoReader() = default;

bool VideoReader::pull(GstElement* sink, SampleHandle& sample, const std::function<bool()>& stop) {
    Pipeline& p = *pipeline_;
    const auto limit = delivered_ ? limits_.nextFrame : limits_.firstFrame;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (stop && stop()) return false;
        sample =
            SampleHandle::adopt(gst_app_sink_try_pull_sample(GST_APP_SINK(sink), PollInterval));
        if (sample) return true;
        if (auto error = p.error(input_)) throw VideoError(*error);
        if (gst_app_sink_is_eos(GST_APP_SINK(sink))) {
            if (delivered_ == 0) throw VideoError("the stream ended without a frame");
            if (p.live) throw VideoError("the stream ended");
            if (auto cut = p.cutShort()) throw VideoError(*cut);
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw VideoError((delivered_ ? "no frame for " : "no frame within ") + Seconds(limit));
    }
}

bool VideoReader::next(ColorValue* frame, FrameInfo& info, const std::function<bool()>& stop,
                       FullFrame* full) {
    Pipeline& p = *pipeline_;
    SampleHandle sample, fullSample;
    if (!pull(p.sink ? p.sink.get() : p.full.get(), p.sink ? sample : fullSample, stop))
        return false;
    // The same buffer reached both sinks, in the same order: the next sample of each is a pair.
    if (p.sink && p.full && !pull(p.full.get(), fullSample, stop)) return false;

    // The frame's number and time come from the fitted frame, or the full one alone.
    const SampleHandle& timed = p.sink ? sample : fullSample;
    GstBuffer* buffer = gst_sample_get_buffer(timed.get());
    GstVideoInfo video;
    if (!buffer || !gst_video_info_from_caps(&video, gst_sample_get_caps(timed.get())) ||
        (p.sink && (GST_VIDEO_INFO_WIDTH(&video) != FrameWidth ||
                    GST_VIDEO_INFO_HEIGHT(&video) != FrameHeight)))
        throw VideoError("the stream delivered a frame of another size");
    info = FrameInfo{};
    info.number = delivered_++;
    const GstSegment* segment = gst_sample_get_segment(timed.get());
    const GstClockTime stamp = GST_BUFFER_PTS(buffer);
    if (segment && GST_CLOCK_TIME_IS_VALID(stamp)) {
        const guint64 streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, stamp);
        if (GST_CLOCK_TIME_IS_VALID(streamTime)) {
            info.time = double(streamTime) / GST_SECOND;
            const GstClockTime length = GST_BUFFER_DURATION(buffer);
            p.lastEnd = streamTime + (GST_CLOCK_TIME_IS_VALID(length) ? length : 0);
        }
    }
    const Pipeline::Decoded decoded = p.decoded();
    info.width = decoded.width;
    info.height = decoded.height;

    if (fullSample && full) {
        GstBuffer* fullBuffer = gst_sample_get_buffer(fullSample.get());
        GstVideoInfo fullVideo;
        if (!fullBuffer || GST_BUFFER_PTS(fullBuffer) != stamp ||
            !gst_video_info_from_caps(&fullVideo, gst_sample_get_caps(fullSample.get())))
            throw VideoError("the stream delivered a frame without its full-size picture");
        GstVideoFrame mapped;
        if (!gst_video_frame_map(&mapped, &fullVideo, fullBuffer, GST_MAP_READ))
            throw VideoError("a frame could not be read");
        const bool gray = GST_VIDEO_INFO_FORMAT(&fullVideo) == GST_VIDEO_FORMAT_GRAY8;
        TakeFullFrame(static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0)),
                      std::size_t(GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0)),
                      GST_VIDEO_INFO_WIDTH(&fullVideo), GST_VIDEO_INFO_HEIGHT(&fullVideo), *full,
                      gray ? 1 : 4);
        gst_video_frame_unmap(&mapped);
        if (gray && decoded.studioRange) StretchStudioRange(*full);
    }
    if (!frame || !p.sink) return true;

    GstVideoFrame mapped;
    if (!gst_video_frame_map(&mapped, &video, buffer, GST_MAP_READ))
        throw VideoError("a frame could not be read");
    const auto* data = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    const std::size_t stride = std::size_t(GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0));
    for (int y = 0; y < FrameHeight; ++y) {
        const std::uint8_t* row = data + std::size_t(y) * stride;
        ColorValue* out = frame + PixelIndex(0, y);
        for (int x = 0; x < FrameWidth; ++x, row += 4) out[x] = MakeColor(row[0], row[1], row[2]);
    }
    gst_video_frame_unmap(&mapped);
    return true;
}

}  // namespace plate::video
