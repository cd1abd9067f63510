// One picture through the localization: read, fit to the frame, run, write what was asked for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/image_report.h"
#include "cli/options.h"
#include "plate/localization_run.h"

namespace plate::cli {

struct ImageJob {
    std::string input;
    // Where the result image goes (PNG when the name ends in .png, BMP otherwise); none if absent.
    std::optional<std::filesystem::path> resultFile;
    // The folder for the intermediate planes; none if absent.
    std::optional<std::filesystem::path> dumpDirectory;
};

// Never throws: whatever goes wrong ends up in the report. The engine is the calling thread's
// own; its planes are overwritten by the run.
ImageReport ProcessImage(const ImageJob& job, const Options& options, LocalizationEngine& engine);

// Whether a result path names a PNG file (".png" in any letter case).
bool IsPngPath(const std::filesystem::path& path);

}  // namespace plate::cli
