#include "cli/localize/video_job.h"

#include <chrono>
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "cli/localize/image_job.h"
#include "localize/plate_reading.h"
#include "video/stream_address.h"
#include "video/video_reader.h"

namespace plate::cli {

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The full frame's gray levels: OpenCV's Rec. 601 luma, as the finder's own conversion of a
// picture (red, green, blue in the first three bytes of each four).
void ToGray(const video::FullFrame& full, finder::GrayPicture& gray) {
    finder::ToGray(full.pixels.data(), full.width, full.height, 4, gray);
}

picture::RgbImage ToRgb(const video::FullFrame& full) {
    picture::RgbImage image(full.width, full.height);
    const cv::Mat rgba(full.height, full.width, CV_8UC4,
                       const_cast<std::uint8_t*>(full.pixels.data()));
    cv::Mat out(full.height, full.width, CV_8UC3, image.samples.data());
    cv::cvtColor(rgba, out, cv::COLOR_RGBA2RGB);
    return image;
}

// A box of the full frame in the video's own pixels: the same box unless the full frame was
// reduced (a source above 1920 x 1080).
Box InVideoPixels(const Box& box, const video::FullFrame& full) {
    if (full.width == full.sourceWidth && full.height == full.sourceHeight) return box;
    const auto scaled = [](int v, int from, int to, bool up) {
        const std::int64_t n = std::int64_t(v) * to;
        return int(up ? (n + from - 1) / from : n / from);
    };
    return {scaled(box.x0, full.width, full.sourceWidth, false),
            scaled(box.y0, full.height, full.sourceHeight, false),
            scaled(box.x1, full.width, full.sourceWidth, true),
            scaled(box.y1, full.height, full.sourceHeight, true), box.score};
}

std::string FrameSuffix(std::uint64_t frame) {
    char number[32];
    std::snprintf(number, sizeof number, "-frame%06llu", static_cast<unsigned long long>(frame));
    return number;
}

// The job's result file (NAME.png in its folder) for one frame: NAME-frame000123.png.
fs::path FrameResult(const fs::path& path, std::uint64_t frame, const std::string& extension) {
    return path.parent_path() / (path.stem().string() + FrameSuffix(frame) + extension);
}

// The job's crops' NAME for one frame: NAME-frame000123 (the crops add "-1.png", ...).
fs::path FrameCrops(const fs::path& base, std::uint64_t frame) {
    return base.string() + FrameSuffix(frame);
}

}  // namespace

void ProcessVideo(const ImageReport& recognised, const Options& options, JobState& state,
                  const std::function<void(ImageReport&&)>& emit,
                  const std::function<bool()>& stop) {
    const std::string& input = recognised.input;
    const std::string shown = video::RedactAddress(input);
    const auto report = [&] {
        ImageReport r;
        r.input = shown;
        r.isVideo = true;
        return r;
    };
    // The finder reads each frame at the video's own size, and so does the reader and every
    // output at that size: only the engine is content with the fitted frame.
    const bool ownSize = AtOwnSize(options);
    const bool full = ownSize || options.reading.read || recognised.videoCrops;
    // The finder and the reader read gray levels only: without a result or crops to draw in
    // colour, the video is decoded straight to them (no colour conversion, no fitted frame).
    const bool grayOnly = ownSize && !recognised.videoResult && !recognised.videoCrops;
    try {
        video::VideoReader reader(input, {},
                                  grayOnly ? video::FrameSet::FullGray
                                  : full   ? video::FrameSet::FittedAndFull
                                           : video::FrameSet::Fitted);
        std::uint64_t upcoming = 0, processed = 0;
        video::FrameInfo info;
        while (!options.maxFrames || processed < *options.maxFrames) {
            const Clock::time_point start = Clock::now();
            // Frames that are skipped are not even copied out of the stream.
            const bool wanted = upcoming % options.every == 0;
            ColorValue* fitted = wanted && !ownSize ? state.frame.data() : nullptr;
            if (!reader.next(fitted, info, stop, wanted && full ? &state.full : nullptr)) return;
            ++upcoming;
            if (!wanted) continue;
            ImageReport frame = report();
            frame.frame = info.number;
            frame.time = info.time;
            if (info.width > 0 && info.height > 0) {
                frame.width = info.width;
                frame.height = info.height;
            }
            std::optional<fs::path> result;
            if (recognised.videoResult)
                result =
                    FrameResult(*recognised.videoResult, info.number, ownSize ? ".png" : ".bmp");
            if (full && !grayOnly) ToGray(state.full, state.fullGray);
            const finder::GrayView gray =
                grayOnly ? finder::GrayView{state.full.pixels.data(), state.full.width,
                                            state.full.height, std::size_t(state.full.width)}
                         : state.fullGray.view();
            if (ownSize) {
                // Boxes of the full frame, read on it; then given in the video's pixels.
                LocalizeGray(state, options, gray, 1, state.full.width, state.full.height, frame);
                if (options.timing)
                    frame.ms =
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (result || recognised.videoCrops) {
                    ImageReport inFull = frame;
                    inFull.width = state.full.width;
                    inFull.height = state.full.height;
                    WriteOwnSizeOutputs(
                        ToRgb(state.full), inFull, result,
                        recognised.videoCrops
                            ? std::optional(FrameCrops(*recognised.videoCrops, info.number))
                            : std::nullopt,
                        frame);
                }
                if (frame.plates)
                    for (Box& box : *frame.plates) box = InVideoPixels(box, state.full);
            } else {
                LocalizeFrame(state, options, frame, result, std::nullopt,
                              full ? std::optional(state.fullGray.view()) : std::nullopt);
                if (options.timing)
                    frame.ms =
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (recognised.videoCrops && frame.plates) {
                    // The plates are in the video's pixels; the crops come from the full frame.
                    ImageReport inFull = frame;
                    for (Box& box : *inFull.plates)
                        box = localize::BoxInReadingPicture(
                            box, {state.fullGray.view(), double(info.width) / state.full.width,
                                  double(info.height) / state.full.height});
                    WriteOwnSizeOutputs(ToRgb(state.full), inFull, std::nullopt,
                                        FrameCrops(*recognised.videoCrops, info.number), frame);
                }
            }
            ++processed;
            emit(std::move(frame));
        }
    } catch (const std::exception& failure) {
        // VideoError's messages are redacted already; anything else (memory) holds no address.
        ImageReport error = report();
        error.error = video::RedactSecrets(failure.what(), input);
        emit(std::move(error));
    }
}

}  // namespace plate::cli
