// Reading a video file or a stream frame by frame through GStreamer, each frame fitted to the
// 384 x 288 frame as the window's preview fits it (converted, then stretched in each direction).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "plate/frame.h"
#include "video/full_frame.h"
#include "video/gst_handle.h"

namespace plate::video {

// A video that cannot be opened or read further; the message holds no password.
class VideoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct FrameInfo {
    // The frame's number among all frames the stream delivered, from 0.
    std::uint64_t number = 0;
    // Seconds from the stream's start, from the frame's timestamp; none without one.
    std::optional<double> time;
    // The picture's own size in the stream, before it was fitted to the frame.
    int width = 0, height = 0;
};

struct ReaderLimits {
    // The longest wait for the first frame (a network camera may take a while to answer) and
    // for each later one, before the stream counts as stalled.
    std::chrono::milliseconds firstFrame{20000};
    std::chrono::milliseconds nextFrame{10000};
    // Threads of each video decoder. One keeps a small file's cost small (a decoder on every
    // core holds a frame per thread), and leaves the other cores to the other jobs.
    int decoderThreads = 1;
};

// Which frames a reader delivers (see next()).
enum class FrameSet {
    Fitted,         // the 384 x 288 frames
    FittedAndFull,  // those, and each also at the video's own size from the same buffer
    FullGray,       // only the frames at the video's own size, as gray levels
};

class VideoReader {
  public:
    // `input` is a file path or a stream address (see IsStreamAddress). Starts the pipeline;
    // throws VideoError when it cannot be built or started. With full frames as well, the
    // 384 x 288 frames stay the same bit for bit.
    VideoReader(const std::string& input, ReaderLimits limits = {},
                FrameSet frames = FrameSet::Fitted);
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Waits for the next frame and writes its PlaneSize colours to `frame` (skipped when null).
    // Returns false at the end of a file, or when `stop` says so (asked about every tenth of a
    // second while waiting). Throws VideoError when the stream reports an error, delivers
    // nothing within the limits, or, being live, ends; when its frames are larger than
    // MaxFramePixels allows (refused before they are decoded); and when a file ends well before
    // the duration its container states (a file cut short).
    // With full frames on and `full` given, the same buffer at the video's own size (at most
    // 1920 x 1080, see FullFrame) goes to `full`, in red, green, blue, unused byte order; with
    // FullGray only that, as gray levels (0 black, 255 white, whatever range the video codes
    // them in), and `frame` stays untouched.
    bool next(ColorValue* frame, FrameInfo& info, const std::function<bool()>& stop,
              FullFrame* full = nullptr);

  private:
    bool pull(GstElement* sink, SampleHandle& sample, const std::function<bool()>& stop);

    struct Pipeline;
    std::unique_ptr<Pipeline> pipeline_;
    std::string input_;
    ReaderLimits limits_;
    std::uint64_t delivered_ = 0;
};

}  // namespace plate::video
