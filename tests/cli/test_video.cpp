#include "test_video.h"

#include <gst/gst.h>

#include <algorithm>
#include <vector>

namespace plate::cli::testing {

namespace {

// Runs a pipeline whose sink is named "out" into `path`, to its end.
std::string RunToFile(const std::string& description, const std::filesystem::path& path) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        const std::string message = error->message;
        g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        return message;
    }
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", path.c_str(), nullptr);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ended ? "" : "the test video could not be written";
}

}  // namespace

std::string WritePictureVideo(const std::filesystem::path& path,
                              const std::filesystem::path& picture, int frames) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return "GStreamer cannot start";
    for (const char* element : {"multifilesrc", "pngdec", "pngenc", "avimux", "filesink"})
        if (!HasElement(element)) return std::string("GStreamer has no ") + element;
    // Decoded and coded again (losslessly), so that the muxer gets whole timed frames.
    return RunToFile("multifilesrc location=\"" + picture.string() +
                         "\" num-buffers=" + std::to_string(frames) +
                         " caps=image/png,framerate=(fraction)5/1 ! pngdec ! videoconvert ! "
                         "pngenc ! avimux ! filesink name=out",
                     path);
}

std::string WriteTestVideo(const std::filesystem::path& path, int frames, int width, int height,
                           const std::string& encodeAndMux) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return "GStreamer cannot start";
    std::vector<std::string> elements = {"videotestsrc", "filesink"};
    for (std::size_t at = 0; at < encodeAndMux.size();) {
        const std::size_t bang = std::min(encodeAndMux.find('!', at), encodeAndMux.size());
        std::string element = encodeAndMux.substr(at, bang - at);
        element = element.substr(element.find_first_not_of(' '));
        elements.push_back(element.substr(0, element.find(' ')));
        at = bang + 1;
    }
    for (const std::string& element : elements)
        if (!HasElement(element)) return "GStreamer has no " + element;
    const std::string description = "videotestsrc num-buffers=" + std::to_string(frames) +
                                    " pattern=ball ! video/x-raw,width=" + std::to_string(width) +
                                    ",height=" + std::to_string(height) + ",framerate=25/1 ! " +
                                    encodeAndMux + " ! filesink name=out";
    return RunToFile(description, path);
}

bool HasElement(const std::string& name) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
    GstElementFactory* factory = gst_element_factory_find(name.c_str());
    if (factory) gst_object_unref(factory);
    return factory != nullptr;
}

}  // namespace plate::cli::testing
