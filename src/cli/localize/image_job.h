// One picture through the localization: read, fit to the frame, run, write what was asked for.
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
// (isVideo in the report); its frames are read by ReadVideo when its turn in the output comes.
ImageReport ProcessImage(const ImageJob& job, const Options& options, JobState& state);

// The run over the frame in state.host, its outcome added to the report; writes the result image
// and the intermediate planes when asked. Never throws.
void RunOnFrame(JobState& state, const Options& options, ImageReport& report,
                const std::optional<std::filesystem::path>& resultFile = std::nullopt,
                const std::optional<std::filesystem::path>& dumpDirectory = std::nullopt);

// Whether a result path names a PNG file (".png" in any letter case).
bool IsPngPath(const std::filesystem::path& path);

}  // namespace plate::cli
