#include "cli/localize/image_job.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>

#include "cli/localize/finder_job.h"
#include "cli/common/localizer.h"
#include "cli/common/output_file.h"
#include "cli/localize/plane_views.h"
#include "cli/localize/stage_dump.h"
#include "picture/bmp_writer.h"
#include "picture/frame_loader.h"
#include "picture/image_error.h"
#include "picture/image_file.h"
#include "picture/png_codec.h"
#include "plate/errors.h"
#include "video/stream_address.h"
#include "video/video_file.h"

namespace plate::cli {

namespace {

// Keeps what the report needs from the stages and passes every stage on to the dump.
class RunRecorder : public StageObserver {
  public:
    RunRecorder(ImageReport& report, StageDump* dump) : report_(report), dump_(dump) {}

    // The intermediate planes are only needed for a dump; without one the engine may skip them.
    bool wantsPlanes() const override { return dump_ != nullptr; }

    void luminanceDone(const double* work, const double* gray) override {
        if (dump_) dump_->luminanceDone(work, gray);
    }
    void normalizationDone(const double* normalized) override {
        if (dump_) dump_->normalizationDone(normalized);
    }
    void edgeMapDone(const double* work) override {
        if (dump_) dump_->edgeMapDone(work);
    }
    void chainFilterDone(const double* work) override {
        if (dump_) dump_->chainFilterDone(work);
    }
    void candidatesDone(const std::int32_t* count, const std::int32_t* density,
                        const PlateCandidate& best, const PlateCandidate& second) override {
        report_.best = best;
        report_.second = second;
        if (dump_) dump_->candidatesDone(count, density, best, second);
    }
    void resultImageDone(const double* work, const CandidateWindows& windows) override {
        report_.windows = windows;
        if (dump_) dump_->resultImageDone(work, windows);
    }

  private:
    ImageReport& report_;
    StageDump* dump_;
};

void Note(ImageReport& report, const std::string& message) {
    if (!report.error) report.error = message;
}

void WriteResult(const FrameHost& host, const std::filesystem::path& path) {
    const picture::RgbImage image = FrameImage(host.result.data());
    WriteOutputFile(path, IsPngPath(path) ? picture::EncodePng(image) : picture::EncodeBmp(image));
}

}  // namespace

bool IsPngPath(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".png";
}

ImageReport ProcessImage(const ImageJob& job, const Options& options, JobState& state) {
    ImageReport report;
    report.input = job.input;
    // A stream is read frame by frame when its turn comes (ProcessVideo); this report, which
    // carries the address as given, is never printed.
    if (video::IsStreamAddress(job.input)) {
        report.isVideo = report.framesToRead = true;
        return report;
    }
    try {
        // The finder reads pictures at their own size; videos come as frames (ProcessVideo),
        // whichever the localizer.
        if (options.localizer == Localizer::Characters)
            return ProcessWithFinder(job, options,
                                     picture::ReadImageFile(job.input, !options.fullDecode));
        // The decoder's rows go straight into the job's frame; the loader keeps its buffers
        // for the job's next picture.
        const picture::PictureSize size =
            state.loader.load(job.input, !options.fullDecode, state.host.frame);
        report.width = size.width;
        report.height = size.height;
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
    RunOnFrame(state, options, report, job.resultFile, job.dumpDirectory);
    return report;
}

void RunOnFrame(JobState& state, const Options& options, ImageReport& report,
                const std::optional<std::filesystem::path>& resultFile,
                const std::optional<std::filesystem::path>& dumpDirectory) {
    try {
        FrameHost& host = state.host;
        for (ParameterField field : AllParameterFields) host.setText(field, options.text(field));
        host.conversion = options.conversion;

        std::optional<StageDump> dump;
        if (dumpDirectory) {
            try {
                dump.emplace(*dumpDirectory);
                dump->frameGiven(host.frame.data());
            } catch (const picture::ImageError& error) {
                Note(report, error.what());
            }
        }
        RunRecorder recorder(report, dump ? &*dump : nullptr);
        try {
            state.engine.run(host, &recorder);
        } catch (const std::exception& stop) {
            // PlateError carries the user's message; anything else (memory) is reported as well.
            report.stoppedIn = std::string(StageName(state.engine.stage()));
            report.error = stop.what();
            if (dump && dump->error()) Note(report, *dump->error());
            return;
        }
        report.stoppedIn = std::string(StageName(state.engine.stage()));
        report.plates = DensityPlates(report);
        if (int(report.plates->size()) > options.plates) report.plates->resize(options.plates);
        if (dump && dump->error()) Note(report, *dump->error());
        if (resultFile) {
            try {
                WriteResult(host, *resultFile);
            } catch (const picture::ImageError& error) {
                Note(report, error.what());
            }
        }
    } catch (const std::exception& failure) {
        Note(report, failure.what());
    }
}

}  // namespace plate::cli
