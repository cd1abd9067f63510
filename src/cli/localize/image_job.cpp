#include "cli/localize/image_job.h"

#include <chrono>
#include <exception>

#include "cli/common/box_drawing.h"
#include "cli/common/localizer.h"
#include "cli/common/output_image.h"
#include "cli/localize/plane_views.h"
#include "cli/localize/plate_pictures.h"
#include "cli/localize/stage_dump.h"
#include "localize/box_confidence.h"
#include "localize/pixel_mapping.h"
#include "picture/frame_scaler.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "video/stream_address.h"
#include "video/video_file.h"

namespace plate::cli {

namespace {

using Clock = std::chrono::steady_clock;

void Note(ImageReport& report, const std::string& message) {
    if (!report.error) report.error = message;
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the localization found, as the report gives it.
void Report(const localize::Localization& found, ImageReport& report) {
    report.best = found.best;
    report.second = found.second;
    report.windows = found.windows;
    if (!found.stoppedIn.empty()) report.stoppedIn = found.stoppedIn;
    if (found.unconverted) report.unconvertedOption = OptionOf(*found.unconverted);
}

// The plates with their confidences and, when they were read, their readings.
void ReportPlates(const localize::Localization& found, const Options& options,
                  ImageReport& report) {
    report.plates = found.boxes();
    report.confidences.clear();
    if (!options.reading.asPlate)
        for (const Box& box : *report.plates)
            report.confidences.push_back(localize::BoxConfidence(options.localizer, box.score));
    report.readings.clear();
    for (const localize::Plate& plate : found.plates)
        if (plate.reading) report.readings.push_back(*plate.reading);
    if (report.readings.size() != found.plates.size()) report.readings.clear();
}

void WriteResult(const std::filesystem::path& path, const picture::RgbImage& image,
                 ImageReport& report, Offered offered = Offered::PngOrBmp,
                 ImageFormat otherwise = ImageFormat::Bmp) {
    try {
        WriteOutputImage(path, image, otherwise, offered);
    } catch (const picture::ImageError& error) {
        Note(report, error.what());
    }
}

// The crops of the report's plates, from a picture at the report's own size.
void WriteCrops(const picture::RgbImage& picture, const ImageReport& report,
                const std::filesystem::path& base, ImageReport& noted) {
    if (!report.plates) return;
    for (std::size_t i = 0; i < report.plates->size(); ++i) {
        const picture::RgbImage crop = CropOf(picture, (*report.plates)[i]);
        if (crop.width == 0) continue;
        WriteResult(CropPath(base, i), crop, noted, Offered::PngOrBmp, ImageFormat::Png);
    }
}

// The result image of the engine's run that drew none (a frame of the finder's): the frame with
// the plates framed in red, the best one twice as thick.
picture::RgbImage FramedPlates(const ColorFrame& frame, const std::vector<Box>& plates, int width,
                               int height) {
    static constexpr std::uint8_t Red[3] = {255, 0, 0};
    picture::RgbImage image = FrameImage(frame.data());
    for (std::size_t i = plates.size(); i-- > 0;)
        DrawOutline(image, localize::PictureToFrame(plates[i], width, height), Red, i == 0 ? 2 : 1);
    return image;
}

}  // namespace

bool AtOwnSize(const Options& options) {
    return options.localizer == localize::Method::CharacterRows || options.reading.asPlate;
}

std::filesystem::path CropPath(const std::filesystem::path& base, std::size_t index) {
    return base.string() + "-" + std::to_string(index + 1) + ".png";
}

ImageReport ProcessImage(const ImageJob& job, const Options& options, JobState& state) {
    const Clock::time_point start = Clock::now();
    ImageReport report;
    report.input = job.input;
    // The system reads a path up to its first NUL byte, so a list line holding one would be taken
    // for another file's name.
    if (job.input.find('\0') != std::string::npos) {
        Note(report, "the file name holds a NUL byte");
        return report;
    }
    // A stream is read frame by frame when its turn comes (ProcessVideo); this report, which
    // carries the address as given, is never printed.
    const auto video = [&] {
        report.isVideo = report.framesToRead = true;
        report.videoResult = job.resultFile;
        report.videoCrops = job.cropsBase;
        return report;
    };
    if (video::IsStreamAddress(job.input)) return video();
    const bool ownSize = AtOwnSize(options);
    // The engine's frame is fitted by the loader from the file's rows; the finder and the reader
    // read the picture's gray levels straight from the decoder.
    const bool gray = ownSize || options.reading.read;
    try {
        if (gray) {
            finder::ReadForFinder(job.input, !options.fullDecode, state.forFinder);
            report.width = state.forFinder.fileWidth;
            report.height = state.forFinder.fileHeight;
        }
        if (!ownSize) {
            // The decoder's rows go straight into the job's frame; the loader keeps its buffers
            // for the job's next picture.
            const picture::PictureSize size =
                state.loader.load(job.input, !options.fullDecode, state.frame);
            report.width = size.width;
            report.height = size.height;
        }
    } catch (const picture::ImageError& failure) {
        // Not a picture: it may be a video, recognised by its content as pictures are.
        if (video::IsVideoFile(job.input)) return video();
        Note(report, failure.what());
        return report;
    } catch (const std::exception& failure) {
        Note(report, failure.what());
        return report;
    }
    const finder::FinderPicture& read = state.forFinder;
    if (ownSize) {
        LocalizeGray(state, options, read.gray.view(), read.scale, read.fileWidth, read.fileHeight,
                     report);
    } else {
        LocalizeFrame(state, options, report, job.resultFile, job.dumpDirectory,
                      gray ? std::optional(read.gray.view()) : std::nullopt);
    }
    if (options.timing) report.ms = MillisecondsSince(start);

    // The outputs at the picture's own size are made from its colours at full resolution, read
    // again: the plates do not change with the outputs asked for.
    const bool ownSizeResult = ownSize && job.resultFile;
    if ((ownSizeResult || job.cropsBase) && report.plates) {
        try {
            const picture::DecodedImage full = picture::ReadImageFile(job.input, false);
            WriteOwnSizeOutputs(full.pixels, report, ownSizeResult ? job.resultFile : std::nullopt,
                                job.cropsBase, report);
        } catch (const std::exception& failure) {
            Note(report, failure.what());
        }
    }
    return report;
}

void LocalizeGray(JobState& state, const Options& options, const finder::GrayView& gray,
                  int reduction, int width, int height, ImageReport& report) {
    try {
        state.localizer(options).localizePicture({nullptr, gray, width, height, reduction},
                                                 state.found);
        Report(state.found, report);
        ReportPlates(state.found, options, report);
    } catch (const std::exception& failure) {
        Note(report, failure.what());
    }
}

void WriteOwnSizeOutputs(const picture::RgbImage& picture, const ImageReport& report,
                         const std::optional<std::filesystem::path>& resultFile,
                         const std::optional<std::filesystem::path>& cropsBase,
                         ImageReport& noted) {
    try {
        if (!report.plates) return;
        if (resultFile) {
            std::vector<std::string> labels;
            for (std::size_t i = 0; i < report.plates->size(); ++i)
                labels.push_back(
                    PlateLabel((*report.plates)[i],
                               report.confidences.empty() ? std::nullopt
                                                          : std::optional(report.confidences[i]),
                               report.readings.empty() ? nullptr : &report.readings[i]));
            picture::RgbImage marked = picture;
            MarkPlates(marked, *report.plates, labels);
            WriteResult(*resultFile, marked, noted, Offered::PngJpegOrBmp, ImageFormat::Png);
        }
        if (cropsBase) WriteCrops(picture, report, *cropsBase, noted);
    } catch (const std::exception& failure) {
        Note(noted, failure.what());
    }
}

void LocalizeFrame(JobState& state, const Options& options, ImageReport& report,
                   const std::optional<std::filesystem::path>& resultFile,
                   const std::optional<std::filesystem::path>& dumpDirectory,
                   std::optional<finder::GrayView> sourceGray) {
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
                {state.frame, state.parameters, width, height, dump ? &*dump : nullptr, sourceGray},
                state.found);
        } catch (const std::exception& stop) {
            // PlateError carries the user's message; anything else (memory) is reported as well.
            Report(state.found, report);
            report.error = stop.what();
            if (dump && dump->error()) Note(report, *dump->error());
            return;
        }
        Report(state.found, report);
        ReportPlates(state.found, options, report);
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
