#include "cli/localize/image_job.h"

#include <exception>

#include "cli/common/box_drawing.h"
#include "cli/common/output_image.h"
#include "cli/localize/plane_views.h"
#include "cli/localize/stage_dump.h"
#include "localize/pixel_mapping.h"
#include "picture/frame_scaler.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "video/stream_address.h"
#include "video/video_file.h"

namespace plate::cli {

namespace {

void Note(ImageReport& report, const std::string& message) {
    if (!report.error) report.error = message;
}

// What the localization found, as the report gives it.
void Report(const localize::Localization& found, ImageReport& report) {
    report.best = found.best;
    report.second = found.second;
    report.windows = found.windows;
    if (!found.stoppedIn.empty()) report.stoppedIn = found.stoppedIn;
}

// The result image of a localizer that draws none (the finder): the picture fitted to the frame,
// the plates framed in red, the best one twice as thick.
picture::RgbImage FramedPlates(const ColorFrame& frame, const std::vector<Box>& plates, int width,
                               int height) {
    static constexpr std::uint8_t Red[3] = {255, 0, 0};
    picture::RgbImage image = FrameImage(frame.data());
    for (std::size_t i = plates.size(); i-- > 0;)
        DrawOutline(image, localize::PictureToFrame(plates[i], width, height), Red,
                    i == 0 ? 2 : 1);
    return image;
}

void WriteResult(const std::filesystem::path& path, const picture::RgbImage& image,
                 ImageReport& report) {
    try {
        WriteOutputImage(path, image, ImageFormat::Bmp);
    } catch (const picture::ImageError& error) {
        Note(report, error.what());
    }
}

// A picture at its own size through a localizer that reads it so.
void LocalizePicture(const picture::DecodedImage& decoded, const ImageJob& job,
                     const Options& options, JobState& state, ImageReport& report) {
    try {
        state.localizer(options).localizePicture(localize::PictureInput::Of(decoded), state.found);
        Report(state.found, report);
        report.plates = state.found.boxes();
        if (job.resultFile)
            WriteResult(*job.resultFile,
                        FramedPlates(picture::ScaleToFrame(decoded), *report.plates,
                                     decoded.fileWidth, decoded.fileHeight),
                        report);
    } catch (const std::exception& failure) {
        Note(report, failure.what());
    }
}

}  // namespace

ImageReport ProcessImage(const ImageJob& job, const Options& options, JobState& state) {
    ImageReport report;
    report.input = job.input;
    // A stream is read frame by frame when its turn comes (ProcessVideo); this report, which
    // carries the address as given, is never printed.
    if (video::IsStreamAddress(job.input)) {
        report.isVideo = report.framesToRead = true;
        return report;
    }
    const bool ownSize = localize::EntryOf(options.localizer).readsPictureAtOwnSize;
    std::optional<picture::DecodedImage> decoded;
    try {
        if (ownSize) {
            decoded = picture::ReadImageFile(job.input, !options.fullDecode);
            report.width = decoded->fileWidth;
            report.height = decoded->fileHeight;
        } else {
            // The decoder's rows go straight into the job's frame; the loader keeps its buffers
            // for the job's next picture.
            const picture::PictureSize size =
                state.loader.load(job.input, !options.fullDecode, state.frame);
            report.width = size.width;
            report.height = size.height;
        }
    } catch (const picture::ImageError& failure) {
        // Not a picture: it may be a video, recognised by its content as pictures are.
        if (video::IsVideoFile(job.input)) {
            report.isVideo = report.framesToRead = true;
            return report;
        }
        Note(report, failure.what());
        return report;
    } catch (const std::exception& failure) {
        Note(report, failure.what());
        return report;
    }
    if (decoded)
        LocalizePicture(*decoded, job, options, state, report);
    else
        LocalizeFrame(state, options, report, job.resultFile, job.dumpDirectory);
    return report;
}

void LocalizeFrame(JobState& state, const Options& options, ImageReport& report,
                   const std::optional<std::filesystem::path>& resultFile,
                   const std::optional<std::filesystem::path>& dumpDirectory) {
    try {
        for (ParameterField field : AllParameterFields)
            state.parameters.text(field) = options.text(field);
        state.parameters.conversion = options.conversion;

        std::optional<StageDump> dump;
        if (dumpDirectory) {
            try {
                dump.emplace(*dumpDirectory);
                dump->frameGiven(state.frame.data());
            } catch (const picture::ImageError& error) {
                Note(report, error.what());
            }
        }
        const int width = report.width.value_or(FrameWidth);
        const int height = report.height.value_or(FrameHeight);
        try {
            state.localizer(options).localizeFrame(
                {state.frame, state.parameters, width, height, dump ? &*dump : nullptr},
                state.found);
        } catch (const std::exception& stop) {
            // PlateError carries the user's message; anything else (memory) is reported as well.
            Report(state.found, report);
            report.error = stop.what();
            if (dump && dump->error()) Note(report, *dump->error());
            return;
        }
        Report(state.found, report);
        report.plates = state.found.boxes();
        if (dump && dump->error()) Note(report, *dump->error());
        if (resultFile) {
            const picture::RgbImage image =
                state.found.resultImage ? FrameImage(state.found.resultImage->data())
                                        : FramedPlates(state.frame, *report.plates, width, height);
            WriteResult(*resultFile, image, report);
        }
    } catch (const std::exception& failure) {
        Note(report, failure.what());
    }
}

}  // namespace plate::cli
