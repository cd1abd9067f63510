#include "cli/localize/video_job.h"

#include "cli/localize/image_job.h"
#include "video/stream_address.h"
#include "video/video_reader.h"

namespace plate::cli {

void ProcessVideo(const std::string& input, const Options& options, JobState& state,
                  const std::function<void(ImageReport&&)>& emit,
                  const std::function<bool()>& stop) {
    const std::string shown = video::RedactAddress(input);
    const auto report = [&] {
        ImageReport r;
        r.input = shown;
        r.isVideo = true;
        return r;
    };
    try {
        video::VideoReader reader(input);
        std::uint64_t upcoming = 0, processed = 0;
        video::FrameInfo info;
        while (!options.maxFrames || processed < *options.maxFrames) {
            // Frames that are skipped are not even copied out of the stream.
            const bool wanted = upcoming % options.every == 0;
            if (!reader.next(wanted ? state.frame.data() : nullptr, info, stop)) return;
            ++upcoming;
            if (!wanted) continue;
            ImageReport frame = report();
            frame.frame = info.number;
            frame.time = info.time;
            if (info.width > 0 && info.height > 0) {
                frame.width = info.width;
                frame.height = info.height;
            }
            // Either localizer sees the fitted frame, as the window's live localization does.
            LocalizeFrame(state, options, frame);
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
