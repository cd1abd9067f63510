// Owning pointers for the GStreamer objects the video reader keeps, and GStreamer's start-up.
#pragma once

#include <gst/gst.h>

#include <memory>

namespace plate::video {

struct GstObjectRelease {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstSampleRelease {
    void operator()(GstSample* sample) const { gst_sample_unref(sample); }
};
struct GstCapsRelease {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct GstMessageRelease {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};

using GstElementPtr = std::unique_ptr<GstElement, GstObjectRelease>;
using GstBusPtr = std::unique_ptr<GstBus, GstObjectRelease>;
using GstPadPtr = std::unique_ptr<GstPad, GstObjectRelease>;
using GstSamplePtr = std::unique_ptr<GstSample, GstSampleRelease>;
using GstCapsPtr = std::unique_ptr<GstCaps, GstCapsRelease>;
using GstMessagePtr = std::unique_ptr<GstMessage, GstMessageRelease>;

// Initialises GStreamer once per process; false when it cannot be (no plugins can be loaded).
bool GstreamerReady();

}  // namespace plate::video
