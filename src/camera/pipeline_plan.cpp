/*
 * Turns a source choice into plain data: the text of a GStreamer pipeline and, for sources with a
 * location, the one property to set on its source element. PlanPipeline picks a head for each kind
 * of source. All kinds with a pipeline except the still picture end in the tail from
 * ScaledToFrame, which converts, scales and delivers frames in the FrameCaps format. The still
 * picture spells out its own tail, because its frame must be repeated after scaling.
 */
#include "camera/pipeline_plan.h"

#include "plate/frame.h"

namespace camera {

namespace {

// Without add-borders=false, videoscale would keep the picture's shape and fill the rest with
// black bars.
QString ScaledToFrame() {
    return QStringLiteral("videoconvert ! videoscale add-borders=false ! %1 ! appsink name=%2")
        .arg(FrameCaps(), QLatin1StringView(SinkElementName));
}

}  // namespace

QString FrameCaps() {
    // The square pixel ratio is pinned so that the scaler cannot keep the input's shape by
    // negotiating non-square pixels.
    return QStringLiteral("video/x-raw,format=BGRx,width=%1,height=%2,pixel-aspect-ratio=1/1")
        .arg(plate::FrameWidth)
        .arg(plate::FrameHeight);
}

PipelinePlan PlanPipeline(const SourceChoice& choice) {
    const QString source = QLatin1StringView(SourceElementName);
    PipelinePlan plan;
    switch (choice.kind) {
        case SourceKind::Device:
            // Passing both texts to one arg() call fills the places in a single pass, so inserted
            // text is not searched for placeholders.
            plan.description = QStringLiteral("v4l2src name=%1 ! %2").arg(source, ScaledToFrame());
            plan.locationProperty = "device";
            plan.locationValue = QStringLiteral("/dev/video%1").arg(choice.deviceIndex);
            break;
        // is-live makes the pattern run at clock speed instead of as fast as it can be drawn.
        // There is no location, so the property stays empty.
        case SourceKind::TestPattern:
            plan.description =
                QStringLiteral(
                    "videotestsrc name=%1 is-live=true pattern=smpte horizontal-speed=2 ! "
                    "video/x-raw,width=%2,height=%3,framerate=%4/1 ! %5")
                    .arg(source)
                    .arg(plate::FrameWidth)
                    .arg(plate::FrameHeight)
                    .arg(PreviewFramesPerSecond)
                    .arg(ScaledToFrame());
            break;
        case SourceKind::ImageFile:
            // Pictures that the shared reader does not take (PNG, JPEG and BMP never get here):
            // decoded and scaled once; imagefreeze then repeats it as a live stream.
            plan.description =
                QStringLiteral(
                    "filesrc name=%1 ! decodebin ! videoconvert ! videoscale add-borders=false ! "
                    "%2 ! imagefreeze is-live=true ! video/x-raw,framerate=%3/1 ! appsink name=%4")
                    .arg(source, FrameCaps())
                    .arg(PreviewFramesPerSecond)
                    .arg(QLatin1StringView(SinkElementName));
            plan.locationProperty = "location";
            plan.locationValue = choice.location;
            break;
        case SourceKind::VideoFile:
            // decodebin adds its pads only once it knows the stream's type; the launch parser
            // completes the link to the tail when they appear.
            plan.description =
                QStringLiteral("filesrc name=%1 ! decodebin ! %2").arg(source, ScaledToFrame());
            plan.locationProperty = "location";
            plan.locationValue = choice.location;
            plan.loopAtEnd = true;
            break;
        case SourceKind::Url:
            plan.description =
                QStringLiteral("uridecodebin name=%1 ! %2").arg(source, ScaledToFrame());
            plan.locationProperty = "uri";
            plan.locationValue = choice.location;
            break;
        case SourceKind::None: break;
    }
    return plan;
}

}  // namespace camera
