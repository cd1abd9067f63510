#include "video/source_pipeline.h"

#include "plate/frame.h"

namespace plate::video {

namespace {

std::string FormatName(PixelOrder order) { return order == PixelOrder::Rgbx ? "RGBx" : "BGRx"; }

std::string ScaledToFrame(PixelOrder order) {
    return std::string("videoscale add-borders=false ! ") + FrameCaps(order) +
           " ! appsink name=" + SinkElementName;
}

// After the tee both branches get the same buffers (shared, not copied); each has its own queue,
// so that neither waits for the other while prerolling. The frame branch scales exactly what it
// scales without the tee: the converter's output at the source's size.
std::string Split(PixelOrder order, const std::string& beforeSplit) {
    return "video/x-raw,format=" + FormatName(order) + " ! " + beforeSplit +
           "tee name=split split. ! queue ! " + ScaledToFrame(order) +
           " split. ! queue ! appsink name=" + FullSinkElementName;
}

std::string GrayToFull() {
    return std::string("video/x-raw,format=GRAY8 ! appsink name=") + FullSinkElementName;
}

std::string Converted(const SourceRequest& request) {
    const std::string convert = std::string("videoconvert name=") + ConvertElementName + " ! ";
    if (request.fullGrayOnly) return convert + GrayToFull();
    if (!request.fullFrames) return convert + ScaledToFrame(request.order);
    return convert + Split(request.order, "");
}

}  // namespace

std::string FrameCaps(PixelOrder order) {
    return "video/x-raw,format=" + FormatName(order) + ",width=" + std::to_string(FrameWidth) +
           ",height=" + std::to_string(FrameHeight) + ",pixel-aspect-ratio=1/1";
}

SourcePipeline DescribePipeline(const SourceRequest& request) {
    const std::string source = std::string("name=") + SourceElementName;
    const std::string paced = "framerate=" + std::to_string(PreviewFramesPerSecond) + "/1";
    switch (request.kind) {
        case SourceKind::Device:
            return {"v4l2src " + source + " ! " + Converted(request), "device",
                    "/dev/video" + std::to_string(request.deviceIndex)};
        case SourceKind::TestPattern:
            return {"videotestsrc " + source +
                        " is-live=true pattern=smpte horizontal-speed=2 ! video/x-raw,width=" +
                        std::to_string(FrameWidth) + ",height=" + std::to_string(FrameHeight) +
                        "," + paced + " ! " + Converted(request),
                    "", ""};
        case SourceKind::Picture: {
            // Decoded and scaled once; imagefreeze then repeats it as a live stream. With frames
            // at full size the picture is repeated whole and scaled for each frame, as a live
            // camera's frames are.
            const std::string repeat = "imagefreeze is-live=true ! video/x-raw," + paced + " ! ";
            const std::string head = "filesrc " + source +
                                     " ! decodebin ! videoconvert name=" + ConvertElementName +
                                     " ! ";
            if (request.fullGrayOnly)
                return {head + repeat + GrayToFull(), "location", request.location};
            if (request.fullFrames)
                return {head + Split(request.order, repeat), "location", request.location};
            return {head + "videoscale add-borders=false ! " + FrameCaps(request.order) + " ! " +
                        repeat + "appsink name=" + SinkElementName,
                    "location", request.location};
        }
        case SourceKind::VideoFile:
            return {"filesrc " + source + " ! decodebin ! " + Converted(request), "location",
                    request.location};
        case SourceKind::Stream:
            return {"uridecodebin " + source + " ! " + Converted(request), "uri", request.location};
    }
    return {};
}

}  // namespace plate::video
