/*
 * Saves each stage's data as raw numbers and as a PNG while the run reports its progress. The
 * observer callbacks pass their planes to writePlane and their grids to writeGrid, and both work
 * inside attempt, which keeps the first failure and turns later writes into no-ops. Files are
 * written before a callback returns, which matters because several stages hand over the same
 * WorkPlane with new contents.
 */
#include "cli/localize/stage_dump.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "cli/common/output_file.h"
#include "cli/localize/plane_views.h"
#include "picture/byte_order.h"
#include "picture/image_error.h"
#include "picture/png_codec.h"

namespace plate::cli {

// Uses the error_code overloads' result rather than their exceptions, so that a failure surfaces
// as ImageError with the folder's name.
StageDump::StageDump(std::filesystem::path directory) : directory_(std::move(directory)) {
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error || !std::filesystem::is_directory(directory_))
        throw picture::ImageError(
            "cannot create folder " + directory_.string() +
            (error ? ": " + error.message() : ": a file of that name exists"));
}

// Only ImageError is held back; another exception, such as a failed allocation, passes through to
// the run.
template <typename Write>
void StageDump::attempt(Write&& write) {
    if (error_) return;  // one message is enough; the folder is evidently unusable
    try {
        write();
    } catch (const picture::ImageError& failure) {
        error_ = failure.what();
    }
}

// The raw file keeps each double's exact bits, 884,736 bytes in all, whichever view is chosen.
// Both files share one attempt, so a failed raw write also skips the PNG.
void StageDump::writePlane(const char* name, const double* plane, bool asDisplayed) {
    attempt([&] {
        std::vector<std::uint8_t> raw;
        raw.reserve(PlaneSize * 8);
        for (std::size_t i = 0; i < PlaneSize; ++i)
            picture::AppendLe64(raw, std::bit_cast<std::uint64_t>(plane[i]));
        WriteOutputFile(directory_ / (std::string(name) + ".f64"), raw);
        const std::vector<std::uint8_t> view = asDisplayed ? DisplayView(plane) : GrayView(plane);
        WriteOutputFile(directory_ / (std::string(name) + ".png"),
                        picture::EncodeGrayPng(FrameWidth, FrameHeight, view));
    });
}

void StageDump::writeGrid(const char* name, const std::int32_t* grid) {
    attempt([&] {
        std::vector<std::uint8_t> raw;
        raw.reserve(GridSize * 4);
        // The unsigned cast keeps the bit pattern, so -1 is stored as four FF bytes.
        for (std::size_t i = 0; i < GridSize; ++i)
            picture::AppendLe32(raw, static_cast<std::uint32_t>(grid[i]));
        WriteOutputFile(directory_ / (std::string(name) + ".i32"), raw);
        WriteOutputFile(directory_ / (std::string(name) + ".png"),
                        picture::EncodePng(HeatMapView(grid)));
    });
}

// Not a StageObserver override, so whoever starts the run has to call it.
void StageDump::frameGiven(const ColorValue* frame) {
    attempt(
        [&] { WriteOutputFile(directory_ / "frame.png", picture::EncodePng(FrameImage(frame))); });
}

void StageDump::luminanceDone(const double*, const double* GrayPlane) {
    writePlane("gray", GrayPlane);
}

void StageDump::normalizationDone(const double* NormalizedPlane) {
    writePlane("normalized", NormalizedPlane);
}

void StageDump::edgeMapDone(const double* WorkPlane) { writePlane("edges", WorkPlane); }

void StageDump::chainFilterDone(const double* WorkPlane) { writePlane("filtered", WorkPlane); }

void StageDump::candidatesDone(const std::int32_t* BlockCountGrid,
                               const std::int32_t* BlockDensityGrid, const PlateCandidate&,
                               const PlateCandidate&) {
    writeGrid("count", BlockCountGrid);
    writeGrid("density", BlockDensityGrid);
}

// Asks for the display view, where the other planes get rounded and clamped grays.
void StageDump::resultImageDone(const double* WorkPlane, const CandidateWindows&) {
    writePlane("result", WorkPlane, true);
}

}  // namespace plate::cli
