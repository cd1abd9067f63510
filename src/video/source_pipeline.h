// The one builder of GStreamer pipeline descriptions, for the window's sources and the command
// line's videos and streams alike: every source ends in the 384 x 288 frame, converted and then
// stretched in each direction as a capture window stretches its preview.
#pragma once

#include <string>

namespace plate::video {

enum class SourceKind {
    Device,       // a video capture device, /dev/video<index>
    TestPattern,  // a moving test pattern at the frame size, live
    Picture,      // a still picture that GStreamer decodes, repeated as a live stream
    VideoFile,    // a video file
    Stream,       // a network stream, by its URI
};

// The byte order of a frame's pixels: red, green, blue, unused (the engine's colour values), or
// blue, green, red, unused (QImage's Format_RGB32 on little-endian machines), so that each front
// end copies frames without converting them.
enum class PixelOrder { Rgbx, Bgrx };

// Names of the elements that the program reaches inside a pipeline.
inline constexpr char SourceElementName[] = "source";
// The appsink of the 384 x 288 frames.
inline constexpr char SinkElementName[] = "sink";
// The appsink of the same frames at the source's own size (only with `fullFrames`).
inline constexpr char FullSinkElementName[] = "full";
// The converter right after decoding: its sink pad carries the decoded pictures' caps.
inline constexpr char ConvertElementName[] = "convert";

// About one frame every 33 ms where the source itself sets no pace (the test pattern, a still
// picture).
inline constexpr int PreviewFramesPerSecond = 30;

struct SourceRequest {
    SourceKind kind = SourceKind::VideoFile;
    int deviceIndex = 0;
    // The file path for Picture and VideoFile, the URI for Stream.
    std::string location;
    PixelOrder order = PixelOrder::Rgbx;
    // Also deliver every frame at the source's own size, from the same buffer as the 384 x 288
    // one, to the sink named FullSinkElementName. The 384 x 288 frames stay the same bit for bit.
    bool fullFrames = false;
    // Deliver only the frames at the source's own size, as gray levels (one byte a pixel: the
    // decoder's luma, or the converter's for a colour source), to FullSinkElementName, and no
    // 384 x 288 ones: all that the finder and the reader need, without a colour conversion and
    // a scaling of every frame (more than the decoding of a Motion JPEG frame costs).
    bool fullGrayOnly = false;
};

struct SourcePipeline {
    // A gst_parse_launch description ending in an appsink named SinkElementName (or only
    // FullSinkElementName with fullGrayOnly).
    std::string description;
    // The property of the element named SourceElementName that receives the location. It is set
    // on the element rather than written into the description, so that no path or URL has to be
    // quoted for the parser; empty for a source without one.
    std::string locationProperty;
    std::string locationValue;
};

// The caps that every pipeline delivers to the sink named SinkElementName.
std::string FrameCaps(PixelOrder order);

SourcePipeline DescribePipeline(const SourceRequest& request);

}  // namespace plate::video
