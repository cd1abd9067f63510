#include "run_pipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

#include <cstring>

#include "plate/frame.h"
#include "video/gst_handle.h"
#include "video/gst_start.h"
#include "video/source_pipeline.h"

namespace plate::video::testing {

bool RunToEnd(const std::string& description) {
    if (!GstreamerReady()) return false;
    GError* error = nullptr;
    const ElementHandle pipeline = AdoptFloating(gst_parse_launch(description.c_str(), &error));
    if (error) {
        g_error_free(error);
        return false;
    }
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const BusHandle bus = BusHandle::adopt(gst_element_get_bus(pipeline.get()));
    const MessageHandle message = MessageHandle::adopt(gst_bus_timed_pop_filtered(
        bus.get(), 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
}

bool HasElements(const std::vector<std::string>& names) {
    if (!GstreamerReady()) return false;
    for (const std::string& name : names) {
        GstElementFactory* factory = gst_element_factory_find(name.c_str());
        if (!factory) return false;
        gst_object_unref(factory);
    }
    return true;
}

std::vector<std::uint8_t> ScaledLikeTheFrame(const std::vector<std::uint8_t>& rgbx, int width,
                                             int height) {
    const std::string description =
        "appsrc name=in caps=video/x-raw,format=RGBx,width=" + std::to_string(width) +
        ",height=" + std::to_string(height) +
        ",framerate=0/1,pixel-aspect-ratio=1/1 ! videoscale add-borders=false ! " +
        FrameCaps(PixelOrder::Rgbx) + " ! appsink name=out";
    const ElementHandle pipeline = AdoptFloating(gst_parse_launch(description.c_str(), nullptr));
    const ElementHandle in =
        ElementHandle::adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "in"));
    const ElementHandle out =
        ElementHandle::adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstBuffer* buffer = gst_buffer_new_memdup(rgbx.data(), rgbx.size());
    GST_BUFFER_PTS(buffer) = 0;
    gst_app_src_push_buffer(GST_APP_SRC(in.get()), buffer);
    gst_app_src_end_of_stream(GST_APP_SRC(in.get()));
    const SampleHandle sample =
        SampleHandle::adopt(gst_app_sink_try_pull_sample(GST_APP_SINK(out.get()), 30 * GST_SECOND));
    std::vector<std::uint8_t> frame;
    if (sample) {
        GstVideoInfo info;
        gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()));
        GstVideoFrame mapped;
        if (gst_video_frame_map(&mapped, &info, gst_sample_get_buffer(sample.get()),
                                GST_MAP_READ)) {
            for (int y = 0; y < FrameHeight; ++y) {
                const auto* row =
                    static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0)) +
                    y * GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
                frame.insert(frame.end(), row, row + FrameWidth * 4);
            }
            gst_video_frame_unmap(&mapped);
        }
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return frame;
}

}  // namespace plate::video::testing
