// The GStreamer pipeline that turns a source into 384 x 288 preview frames.
#pragma once

#include <QByteArray>
#include <QString>

#include "camera/source_choice.h"

namespace camera {

// Names of the two elements that the program reaches inside a pipeline description.
inline constexpr char SourceElementName[] = "source";
inline constexpr char SinkElementName[] = "sink";

// About one frame every 33 ms where the source itself sets no pace (the test pattern, a still
// picture).
inline constexpr int PreviewFramesPerSecond = 30;

// The caps that every pipeline delivers to its appsink: BGRx is the byte order of QImage's
// Format_RGB32 on little-endian machines, so a frame is copied without conversion. The picture is
// stretched to the frame size, as a capture window scales its preview.
QString FrameCaps();

struct PipelinePlan {
    // A gst_parse_launch description ending in an appsink named SinkElementName; empty when the
    // source has no pipeline (SourceKind::None).
    QString description;
    // The property of the element named SourceElementName that receives the user's location. It is
    // set on the element rather than written into the description, so that no path or URL has to
    // be quoted for the parser.
    QByteArray locationProperty;
    QString locationValue;
    // Seek back to the start at the end of the stream: a video file plays in a loop.
    bool loopAtEnd = false;
};

PipelinePlan PlanPipeline(const SourceChoice& choice);

}  // namespace camera
