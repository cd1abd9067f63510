// One picture through plate-localize, down the layers once: read it (gray at its own size for
// the character-row finder and for reading, fitted to the frame for the edge-density engine),
// localize and read the plates, then write what was asked for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/common/image_report.h"
#include "cli/common/options.h"
#include "cli/localize/job_state.h"
#include "finder/gray_view.h"

namespace plate::cli {

struct ImageJob {
    std::string input;
    // Where the result image goes (see the options' help for its format); none if absent.
    std::optional<std::filesystem::path> resultFile;
    // The folder for the intermediate planes; none if absent.
    std::optional<std::filesystem::path> dumpDirectory;
    // The crops go to this path with "-1.png", "-2.png", ... appended; none if absent.
    std::optional<std::filesystem::path> cropsBase;
};

// Whether plates are found at the picture's own size (the finder, or a picture that is a plate):
// the picture is read gray for them, and the outputs are drawn at that size.
bool AtOwnSize(const Options& options);

// Never throws: whatever goes wrong ends up in the report. The state is the calling thread's
// own; its frame and planes are overwritten. A video or a stream is only recognised here
// (isVideo in the report); its frames are read by ProcessVideo when its turn in the output comes.
ImageReport ProcessImage(const ImageJob& job, const Options& options, JobState& state);

// The edge-density engine (or the options' localizer) on the frame in state.frame, fitted from
// a picture of the report's size, its outcome added to the report; the plates read on
// `sourceGray` (that picture's gray levels) when given. Writes the result image and the
// intermediate planes when asked. Never throws.
void LocalizeFrame(JobState& state, const Options& options, ImageReport& report,
                   const std::optional<std::filesystem::path>& resultFile = std::nullopt,
                   const std::optional<std::filesystem::path>& dumpDirectory = std::nullopt,
                   std::optional<finder::GrayView> sourceGray = std::nullopt);

// The options' localizer on a gray picture at its own size (gray.width x gray.height pixels
// standing for width x height of the picture, which the plates are given in); its outcome and
// the readings added to the report. Never throws.
void LocalizeGray(JobState& state, const Options& options, const finder::GrayView& gray,
                  int reduction, int width, int height, ImageReport& report);

// The plates of the report drawn on the picture (at its own size: width x height of the
// report), written to `resultFile` in the format of its name; the crops after `cropsBase`.
// A failure is noted in the report. Never throws.
void WriteOwnSizeOutputs(const picture::RgbImage& picture, const ImageReport& report,
                         const std::optional<std::filesystem::path>& resultFile,
                         const std::optional<std::filesystem::path>& cropsBase, ImageReport& noted);

// Where the crop of plate `index` (from 0) goes: `base` with "-1.png", ... appended.
std::filesystem::path CropPath(const std::filesystem::path& base, std::size_t index);

}  // namespace plate::cli
