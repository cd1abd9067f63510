/*
 * Turns the window's source choice into a request to the shared pipeline builder and its answer
 * into Qt's types. The kind is mapped first; one without a counterpart ends there with an empty
 * plan, before the builder is called.
 */
#include "camera/pipeline_plan.h"

#include <optional>

namespace camera {

namespace {

using plate::video::SourceRequest;

std::optional<plate::video::SourceKind> CoreKind(SourceKind kind) {
    using Core = plate::video::SourceKind;
    // Without a default label, compilers that check enum switches can warn about a newly added
    // kind; None leaves the switch and gives nullopt.
    switch (kind) {
        case SourceKind::Device:
            return Core::Device;
        case SourceKind::TestPattern:
            return Core::TestPattern;
        // Pictures that the shared reader takes (PNG, JPEG and BMP) never get here.
        case SourceKind::ImageFile:
            return Core::Picture;
        case SourceKind::VideoFile:
            return Core::VideoFile;
        case SourceKind::Url:
            return Core::Stream;
        case SourceKind::None:
            break;
    }
    return std::nullopt;
}

}  // namespace

QString FrameCaps() {
    return QString::fromStdString(plate::video::FrameCaps(plate::video::PixelOrder::Bgrx));
}

PipelinePlan PlanPipeline(const SourceChoice& choice, bool fullFrames) {
    const auto kind = CoreKind(choice.kind);
    if (!kind) return {};
    SourceRequest request;
    request.kind = *kind;
    request.deviceIndex = choice.deviceIndex;
    // UTF-8 here and in fromStdString() below, so a non-ASCII path keeps its characters both ways.
    request.location = choice.location.toStdString();
    request.order = plate::video::PixelOrder::Bgrx;
    request.fullFrames = fullFrames;
    const plate::video::SourcePipeline core = plate::video::DescribePipeline(request);
    PipelinePlan plan;
    plan.description = QString::fromStdString(core.description);
    plan.locationProperty = QByteArray::fromStdString(core.locationProperty);
    plan.locationValue = QString::fromStdString(core.locationValue);
    // Set from the choice, not by the builder: VideoFile gives true, Url or ImageFile false.
    plan.loopAtEnd = choice.kind == SourceKind::VideoFile;
    return plan;
}

}  // namespace camera
