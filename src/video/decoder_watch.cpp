/*
 * Stops a pipeline whose video frames are larger than a limit, before such frames pass the watched
 * pads. The constructor listens for elements added to the pipeline and puts probes on the pads of
 * each decoder, and on the converter's sink as well. The probes compare the size in each caps
 * event with the limit; the first one that exceeds it records a reason, posts an error on the bus
 * and makes every probe drop what follows. All of them share one state, which streaming threads
 * write and refusal() reads.
 */
#include "video/decoder_watch.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>

#include "picture/rgb_image.h"

namespace plate::video {

namespace {

constexpr std::int64_t PixelsPerFileByte = 16;
constexpr std::int64_t AlwaysAllowedPixels = std::int64_t{1920} * 1080;

}  // namespace

std::int64_t MaxFramePixels(std::optional<std::uint64_t> fileBytes) {
    if (!fileBytes) return picture::MaxImagePixels;
    // Capped before the multiplication, so a huge file size cannot overflow the product. A small
    // file is raised to the floor: 100000 bytes give 1600000 pixels, which becomes 1920 x 1080 =
    // 2073600.
    const std::uint64_t byBytes = std::min<std::uint64_t>(
        *fileBytes, std::uint64_t(picture::MaxImagePixels / PixelsPerFileByte));
    return std::clamp(std::int64_t(byBytes) * PixelsPerFileByte, AlwaysAllowedPixels,
                      picture::MaxImagePixels);
}

// Owned jointly by the watch, the signal handler and each probe, so a probe that runs after the
// watch is gone still finds it. The limits and the bus are set before any handler is connected and
// are only read afterwards.
struct DecoderWatch::State {
    DecoderLimits limits;
    // Atomic because the probes check it for each buffer without taking the mutex; the mutex
    // guards the reason.
    std::atomic<bool> refused{false};
    mutable std::mutex mutex;
    std::string reason;

    std::string explain(int width, int height) const {
        std::string text = "frames of " + std::to_string(width) + " x " + std::to_string(height) +
                           " are larger than ";
        // A limit below the general maximum came from the file's size, so the message names that
        // size.
        if (limits.fileBytes && limits.maxPixels < picture::MaxImagePixels)
            return text + "a video file of " + std::to_string(*limits.fileBytes) +
                   " bytes may hold (" + std::to_string(limits.maxPixels) + " pixels)";
        return text + "the limit of " + std::to_string(limits.maxPixels) + " pixels";
    }

    // Streaming thread. Refuses once, and says so on the pipeline's bus: straight, since a bin
    // such as decodebin keeps its children's errors to itself while it tries other decoders.
    void refuse(GstPad* pad, int width, int height) {
        {
            // The flag and the reason change under one lock: a reader that already sees the flag
            // waits here until the reason is complete.
            const std::lock_guard lock(mutex);
            if (refused.exchange(true)) return;
            reason = explain(width, height);
        }
        const ElementHandle element = ElementHandle::adopt(gst_pad_get_parent_element(pad));
        GError* error =
            g_error_new(GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT, "%s", reason.c_str());
        // Posted after the lock is released, since a synchronous bus handler runs inside this call
        // and may ask for the refusal. The message takes its own copy of the error, which is why
        // the error is freed below.
        gst_bus_post(bus.get(), gst_message_new_error(element ? GST_OBJECT(element.get()) : nullptr,
                                                      error, nullptr));
        g_error_free(error);
    }

    BusHandle bus;
};

namespace {

using SharedState = std::shared_ptr<DecoderWatch::State>;

// Each probe and the signal handler hold a heap-allocated shared pointer of their own; GLib and
// GStreamer call this when they let go of it.
void ReleaseState(gpointer data) { delete static_cast<SharedState*>(data); }

// Streaming thread: every caps event through the pad, and once the frames are refused every
// buffer and event too.
GstPadProbeReturn OnPadData(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    DecoderWatch::State& state = **static_cast<SharedState*>(data);
    if (state.refused) return GST_PAD_PROBE_DROP;
    if (!(GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM))
        return GST_PAD_PROBE_OK;
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (!caps || gst_caps_get_size(caps) == 0) return GST_PAD_PROBE_OK;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    int width = 0, height = 0;
    if (!gst_structure_get_int(structure, "width", &width) ||
        !gst_structure_get_int(structure, "height", &height))
        return GST_PAD_PROBE_OK;  // the size comes with the decoded caps then
    // Widened to 64 bits before multiplying, as two large int sizes could overflow. A frame of
    // exactly the limit passes.
    if (std::int64_t(width) * height <= state.limits.maxPixels) return GST_PAD_PROBE_OK;
    state.refuse(pad, width, height);
    // The caps event is dropped too, so the elements after this pad do not learn of the refused
    // size.
    return GST_PAD_PROBE_DROP;
}

void Watch(GstPad* pad, const SharedState& state) {
    if (!pad) return;
    gst_pad_add_probe(pad,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                      GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      &OnPadData, new SharedState(state), &ReleaseState);
}

bool IsDecoder(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    // The class is a path such as "Codec/Decoder/Video". Audio decoders match as well, but their
    // caps carry no width or height, so the probe lets them through.
    return klass && std::string_view(klass).find("Decoder") != std::string_view::npos;
}

// Whatever thread adds the element (the application's, or a streaming thread for decodebin).
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    if (!IsDecoder(element)) return;
    const SharedState& state = *static_cast<SharedState*>(data);
    // The encoded caps (the container's frame size) and the decoded ones, which a stream
    // without a container only tells here.
    for (const char* name : {"sink", "src"}) {
        const PadHandle pad = PadHandle::adopt(gst_element_get_static_pad(element, name));
        Watch(pad.get(), state);
    }
    // Zero leaves the decoder's own default. The property is looked up first because not every
    // decoder has it.
    if (state->limits.decoderThreads > 0 &&
        g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        g_object_set(element, "max-threads", state->limits.decoderThreads, nullptr);
}

}  // namespace

DecoderWatch::DecoderWatch(GstElement* pipeline, GstElement* convert, DecoderLimits limits)
    : state_(std::make_shared<State>()), pipeline_(ElementHandle::share(pipeline)) {
    state_->limits = limits;
    state_->bus = BusHandle::adopt(gst_element_get_bus(pipeline));
    // This signal also reports elements added inside nested bins, which is where decodebin puts
    // its decoders.
    added_ = g_signal_connect_data(
        pipeline, "deep-element-added", G_CALLBACK(&OnElementAdded), new SharedState(state_),
        [](gpointer data, GClosure*) { ReleaseState(data); }, GConnectFlags(0));
    // The converter is watched directly, so decoded frames are checked here even if no decoder was
    // recognised.
    const PadHandle pad = PadHandle::adopt(gst_element_get_static_pad(convert, "sink"));
    Watch(pad.get(), state_);
}

DecoderWatch::~DecoderWatch() {
    // The held pipeline reference keeps the signal's object alive until this point. Probes already
    // placed stay on their pads with their own share of the state.
    if (added_) g_signal_handler_disconnect(pipeline_.get(), added_);
}

std::optional<std::string> DecoderWatch::refusal() const {
    if (!state_->refused) return std::nullopt;
    const std::lock_guard lock(state_->mutex);
    return state_->reason;
}

}  // namespace plate::video
