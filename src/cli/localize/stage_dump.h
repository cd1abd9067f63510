// Writes every intermediate of a run into a folder as the run produces it.
//
// Raw files are row-major and little-endian: gray.f64 (GrayPlane after the luminance),
// normalized.f64 (NormalizedPlane after the normalization), edges.f64 (WorkPlane after the edge
// map), filtered.f64 (WorkPlane after the chain filter), result.f64 (WorkPlane after the result
// image), 384 x 288 doubles each; count.i32 and density.i32, 48 x 36 signed 32-bit integers.
// Beside each, a PNG view of the same name: planes as gray levels, the result as displayed, the
// grids as a heat map; and frame.png, the frame the run was given. A run that stops early leaves
// the files of the stages it finished.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "plate/localization_run.h"

namespace plate::cli {

// Every file a completed run leaves in the folder.
inline constexpr std::array<const char*, 15> StageDumpFiles = {
    "frame.png", "gray.f64",    "gray.png",     "normalized.f64", "normalized.png",
    "edges.f64", "edges.png",   "filtered.f64", "filtered.png",   "count.i32",
    "count.png", "density.i32", "density.png",  "result.f64",     "result.png"};

class StageDump : public StageObserver {
  public:
    // Creates the folder (and its parents) when missing; throws ImageError when it cannot.
    explicit StageDump(std::filesystem::path directory);

    void frameGiven(const ColorValue* frame);

    void luminanceDone(const double* WorkPlane, const double* GrayPlane) override;
    void normalizationDone(const double* NormalizedPlane) override;
    void edgeMapDone(const double* WorkPlane) override;
    void chainFilterDone(const double* WorkPlane) override;
    void candidatesDone(const std::int32_t* BlockCountGrid, const std::int32_t* BlockDensityGrid,
                        const PlateCandidate& BestCandidate,
                        const PlateCandidate& SecondCandidate) override;
    void resultImageDone(const double* WorkPlane, const CandidateWindows& windows) override;

    // The first file that could not be written. A failed write does not stop the run: the
    // localization does not depend on the dump.
    const std::optional<std::string>& error() const { return error_; }

  private:
    void writePlane(const char* name, const double* plane, bool asDisplayed = false);
    void writeGrid(const char* name, const std::int32_t* grid);
    template <typename Write>
    void attempt(Write&& write);

    std::filesystem::path directory_;
    std::optional<std::string> error_;
};

}  // namespace plate::cli
