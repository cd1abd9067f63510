// Keeping decoders within what the program allows, inside any pipeline: frames above the pixel
// limit are refused from their caps, as they are negotiated, before a decoder allocates a
// picture for them; and decoders keep to the number of threads asked for.
#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "video/gst_handle.h"

namespace plate::video {

// The most pixels a frame of a video may have: the limit of pictures (picture::MaxImagePixels)
// for a stream, and for a file of `fileBytes` bytes at most 16 pixels per byte of the file, but
// never less than 1920 x 1080. A video that compresses better than that is a decompression bomb
// rather than a recording (a 14 KB H.264 file of one 8192 x 8192 frame would cost 650 MB); a
// recording above 1920 x 1080 has far more bytes (an 8.3-megapixel 4K frame needs 0.5 MB).
std::int64_t MaxFramePixels(std::optional<std::uint64_t> fileBytes);

struct DecoderLimits {
    std::int64_t maxPixels = 0;
    // Threads that each video decoder may use; 0 leaves the decoder its own choice (one per
    // core, each holding a frame of its own).
    int decoderThreads = 0;
    // How the limit was reached, for the message: the file's size, or none for a stream.
    std::optional<std::uint64_t> fileBytes;
};

class DecoderWatch {
  public:
    // Watches every decoder that the pipeline plugs from now on (decodebin's too), and the caps
    // of the decoded pictures at the sink pad of `convert`. A frame size above the limit posts an
    // error message on the pipeline's bus, whose text refusal() also gives, and from then on
    // nothing reaches the decoders.
    DecoderWatch(GstElement* pipeline, GstElement* convert, DecoderLimits limits);
    ~DecoderWatch();
    DecoderWatch(const DecoderWatch&) = delete;
    DecoderWatch& operator=(const DecoderWatch&) = delete;

    // Why the frames were refused; none while they are not.
    std::optional<std::string> refusal() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
    ElementHandle pipeline_;
    gulong added_ = 0;
};

}  // namespace plate::video
