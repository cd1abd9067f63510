// Frames above the pixel limit are refused from the caps the container states, before any
// decoder is configured or puts out a picture.
#include "video/decoder_watch.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "picture/rgb_image.h"
#include "run_pipeline.h"
#include "video/gst_handle.h"
#include "video/gst_start.h"

namespace plate::video {
namespace {

TEST(DecoderWatch, PixelLimitGrowsWithTheFile) {
    const std::int64_t hd = 1920 * 1080;
    EXPECT_EQ(MaxFramePixels(std::nullopt), picture::MaxImagePixels);  // a stream
    EXPECT_EQ(MaxFramePixels(0), hd);
    EXPECT_EQ(MaxFramePixels(100 * 1024), hd);  // 1.6 megapixels by its bytes
    EXPECT_EQ(MaxFramePixels(1 << 20), std::int64_t(16) << 20);
    EXPECT_EQ(MaxFramePixels(std::uint64_t(1) << 40), picture::MaxImagePixels);
}

struct Decoded {
    int frames = 0;
    bool decoderConfigured = false;
    std::optional<std::string> refusal, busError;
};

void CountFrame(GstElement*, GstBuffer*, GstPad*, gpointer count) {
    ++*static_cast<std::atomic<int>*>(count);
}

// Decodes the file with the watch at `maxPixels`.
Decoded Decode(const std::filesystem::path& path, std::int64_t maxPixels) {
    const ElementHandle pipeline = AdoptFloating(gst_parse_launch(
        "filesrc name=source ! decodebin name=decode ! videoconvert name=convert ! "
        "fakesink name=sink signal-handoffs=true",
        nullptr));
    GstBin* bin = GST_BIN(pipeline.get());
    const ElementHandle source = ElementHandle::adopt(gst_bin_get_by_name(bin, "source"));
    const ElementHandle convert = ElementHandle::adopt(gst_bin_get_by_name(bin, "convert"));
    const ElementHandle sink = ElementHandle::adopt(gst_bin_get_by_name(bin, "sink"));
    g_object_set(source.get(), "location", path.c_str(), nullptr);
    std::atomic<int> frames = 0;
    g_signal_connect(sink.get(), "handoff", G_CALLBACK(&CountFrame), &frames);

    Decoded result;
    {
        DecoderWatch watch(pipeline.get(), convert.get(), {maxPixels, 0, std::nullopt});
        gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
        const BusHandle bus = BusHandle::adopt(gst_element_get_bus(pipeline.get()));
        const MessageHandle message = MessageHandle::adopt(gst_bus_timed_pop_filtered(
            bus.get(), 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message.get(), &error, nullptr);
            result.busError = error->message;
            g_error_free(error);
        }
        result.refusal = watch.refusal();
        // The decoder that decodebin plugged: configured once it has taken caps.
        const ElementHandle decode = ElementHandle::adopt(gst_bin_get_by_name(bin, "decode"));
        GstIterator* it = gst_bin_iterate_recurse(GST_BIN(decode.get()));
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            const char* klass = gst_element_factory_get_metadata(gst_element_get_factory(element),
                                                                 GST_ELEMENT_METADATA_KLASS);
            if (std::string(klass).find("Decoder") != std::string::npos) {
                const PadHandle pad = PadHandle::adopt(gst_element_get_static_pad(element, "sink"));
                result.decoderConfigured |= gst_pad_has_current_caps(pad.get());
            }
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(it);
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
    result.frames = frames;
    return result;
}

TEST(DecoderWatch, RefusesFramesBeforeTheDecoderTakesThem) {
    ASSERT_TRUE(GstreamerReady());
    for (const char* element : {"videotestsrc", "jpegenc", "avimux", "jpegdec"}) {
        GstElementFactory* factory = gst_element_factory_find(element);
        if (!factory) GTEST_SKIP() << "GStreamer has no " << element;
        gst_object_unref(factory);
    }
    const auto path = std::filesystem::temp_directory_path() /
                      ("decoder-watch-" + std::to_string(::getpid()) + ".avi");
    ASSERT_TRUE(
        testing::RunToEnd("videotestsrc num-buffers=3 pattern=ball ! "
                          "video/x-raw,width=640,height=480,framerate=25/1 ! jpegenc ! avimux ! "
                          "filesink location=" +
                          path.string()));

    const Decoded within = Decode(path, 640 * 480);
    EXPECT_EQ(within.frames, 3);
    EXPECT_TRUE(within.decoderConfigured);
    EXPECT_FALSE(within.refusal);
    EXPECT_FALSE(within.busError);

    const Decoded above = Decode(path, 640 * 480 - 1);
    EXPECT_EQ(above.frames, 0);
    EXPECT_FALSE(above.decoderConfigured);
    const std::string reason = "frames of 640 x 480 are larger than the limit of 307199 pixels";
    EXPECT_EQ(above.refusal, reason);
    EXPECT_EQ(above.busError, reason);  // the first error on the bus
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace plate::video
