// One picture through plate-localize, down the layers once: read it (fitted to the frame, or at
// its own size for a localizer that reads it so), localize, then write what was asked for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/common/image_report.h"
#include "cli/common/options.h"
#include "cli/localize/job_state.h"

namespace plate::cli {

struct ImageJob {
    std::string input;
    // Where the result image goes (PNG when the name ends in .png, BMP otherwise); none if absent.
    std::optional<std::filesystem::path> resultFile;
    // The folder for the intermediate planes; none if absent.
    std::optional<std::filesystem::path> dumpDirectory;
};

// Never throws: whatever goes wrong ends up in the report. The state is the calling thread's
// own; its frame and planes are overwritten. A video or a stream is only recognised here
// (isVideo in the report); its frames are read by ProcessVideo when its turn in the output comes.
ImageReport ProcessImage(const ImageJob& job, const Options& options, JobState& state);

// The localizer on the frame in state.frame (fitted from a picture of the report's size), its
// outcome added to the report; writes the result image and the intermediate planes when asked.
// Never throws.
void LocalizeFrame(JobState& state, const Options& options, ImageReport& report,
                   const std::optional<std::filesystem::path>& resultFile = std::nullopt,
                   const std::optional<std::filesystem::path>& dumpDirectory = std::nullopt);

}  // namespace plate::cli
