// A video or a stream through the localization, frame by frame.
#pragma once

#include <functional>
#include <string>

#include "cli/common/image_report.h"
#include "cli/common/options.h"
#include "cli/localize/job_state.h"

namespace plate::cli {

// Reads the input's frames (every options.every-th, at most options.maxFrames of them), runs
// each with the state's engine and hands its report to `emit` at once, in order. A video that
// cannot be read, or a stream that fails, stalls or (being live) ends, gives one more report
// with the error and no frame number. Stops early, without error, when `stop` says so. The
// reports show the input with its password masked. `recognised` is the report that recognised
// the video, with the job's output paths: each frame's result goes beside the job's result
// file as NAME-frame000123.png (the finder's, at the video's own size) or .bmp (the engine's),
// its crops as NAME-frame000123-1.png, ... Never throws.
void ProcessVideo(const ImageReport& recognised, const Options& options, JobState& state,
                  const std::function<void(ImageReport&&)>& emit,
                  const std::function<bool()>& stop);

}  // namespace plate::cli
