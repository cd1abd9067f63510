// The window's sources on the shared pipeline builder (video/source_pipeline.h): a source choice
// becomes the core's request for BGRx frames, and the plan comes back in Qt's types.
#pragma once

#include <QByteArray>
#include <QString>

#include "camera/source_choice.h"
#include "video/source_pipeline.h"

namespace camera {

using plate::video::FullSinkElementName;
using plate::video::PreviewFramesPerSecond;
using plate::video::SinkElementName;
using plate::video::SourceElementName;

// The caps that every pipeline delivers to its appsink: BGRx is the byte order of QImage's
// Format_RGB32 on little-endian machines, so a frame is copied without conversion. The picture is
// stretched to the frame size, as a capture window scales its preview.
QString FrameCaps();

struct PipelinePlan {
    // A gst_parse_launch description ending in an appsink named SinkElementName; empty when the
    // source has no pipeline (SourceKind::None).
    QString description;
    // The property of the element named SourceElementName that receives the user's location.
    QByteArray locationProperty;
    QString locationValue;
    // Seek back to the start at the end of the stream: a video file plays in a loop.
    bool loopAtEnd = false;
};

// With `fullFrames`, the pipeline also gives each frame at the source's own size to the appsink
// named FullSinkElementName, from the same buffer; the 384 x 288 frames stay the same.
PipelinePlan PlanPipeline(const SourceChoice& choice, bool fullFrames = false);

}  // namespace camera
