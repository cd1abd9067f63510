// The localization run: grabs the frame through its host and passes it through the six stages.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "plate/candidates.h"
#include "plate/fast/simd_level.h"
#include "plate/fast/window_scratch.h"
#include "plate/frame.h"
#include "plate/result_image.h"
#include "plate/run_buffers.h"
#include "plate/run_host.h"

namespace plate {

// Where a run is, or where the last run stopped.
enum class RunStage {
    Idle,        // no run yet
    Parameters,  // converting StdReference and GainPeak
    Grab,
    Luminance,
    Normalization,
    EdgeMap,
    ChainFilter,
    Candidates,
    ResultImage,
    Completed,
};
// "parameters", "grab", "luminance", "normalization", "edge_map", "chain_filter", "candidates",
// "result_image", "completed" ("idle" before the first run).
std::string_view StageName(RunStage stage);

// Sees each stage's output as soon as it exists; for tests, dumps and benchmarks.
class StageObserver {
  public:
    virtual ~StageObserver() = default;
    // Whether the observer looks at WorkPlane between the grab and the result image, and at
    // NormalizedPlane. When it does not, a fast run may keep the luminance, the edge map and
    // the filtered edge map in cheaper forms and never write them to WorkPlane, and may take
    // the edge map from the luminance without making NormalizedPlane; luminanceDone,
    // edgeMapDone and chainFilterDone are then not called, nor normalizationDone when
    // NormalizedPlane was not made. A run that stops with an error leaves WorkPlane as usual
    // either way.
    virtual bool wantsPlanes() const { return true; }
    virtual void luminanceDone(const double* /*WorkPlane*/, const double* /*GrayPlane*/) {}
    virtual void normalizationDone(const double* /*NormalizedPlane*/) {}
    virtual void edgeMapDone(const double* /*WorkPlane*/) {}
    virtual void chainFilterDone(const double* /*WorkPlane*/) {}
    virtual void candidatesDone(const std::int32_t* /*BlockCountGrid*/,
                                const std::int32_t* /*BlockDensityGrid*/,
                                const PlateCandidate& /*BestCandidate*/,
                                const PlateCandidate& /*SecondCandidate*/) {}
    virtual void resultImageDone(const double* /*WorkPlane*/, const CandidateWindows& /*windows*/) {
    }
};

// Which implementation of the stages a run uses. Both give bit-for-bit the same planes, grids,
// candidates, result image and errors; the reference kernels are the plain transcription that the
// fast ones are checked and timed against.
enum class Kernels {
    Fast,       // vectorized where the processor allows (see fast::SimdLevel)
    Reference,  // one plain loop per stage, every operation in extended precision
};

// Holds WorkPlane and GrayPlane, the planes that outlive a run. The desktop program has one;
// the command line one per thread, since separate engines share nothing.
class LocalizationEngine {
  public:
    // `simd` chooses the instruction set of the fast kernels; it must be supported by the
    // processor (fast::SimdLevelSupported). It has no effect on the reference kernels.
    explicit LocalizationEngine(Kernels kernels = Kernels::Fast,
                                fast::SimdLevel simd = fast::DetectedSimdLevel());

    // One localization run. Returns when the result is drawn and the frame shown, or throws the
    // error that stopped it (a PlateError with the user's message) after releasing every per-run
    // buffer and, if it grabbed, the host's hold.
    void run(RunHost& host, StageObserver* observer = nullptr);

    const DoublePlane& WorkPlane() const { return WorkPlane_; }
    const DoublePlane& GrayPlane() const { return GrayPlane_; }
    // The stage the current run is in, or where the last run ended.
    RunStage stage() const { return stage_; }
    // Which per-run buffers exist right now (all released between runs).
    const BufferLedger& buffers() const { return ledger_; }
    Kernels kernels() const { return kernels_; }
    fast::SimdLevel simdLevel() const { return simd_; }

  private:
    // One run's state and its ways through the stages (localization_run.cpp).
    class Run;

    Kernels kernels_;
    fast::SimdLevel simd_;
    DoublePlane WorkPlane_;
    DoublePlane GrayPlane_;
    RunStage stage_ = RunStage::Idle;
    // The windows of the result image that WorkPlane holds, when it holds one untouched: 255.0
    // everywhere but inside them. A run that leaves WorkPlane alone until its result image then
    // only needs to whiten those windows instead of the whole plane.
    std::optional<CandidateWindows> resultWindows_;
    BufferLedger ledger_;
    // Storage of the per-run buffers, kept from run to run so that a run does not allocate and
    // fault in a few megabytes each time; the ledger still says when each buffer exists.
    struct Storage {
        PlaneArray<double> NormalizedPlane;
        bool NormalizedOutsideClear = false;  // 0.0 outside the processed area, from a fast run
        PlaneArray<ColorValue> ColorBuffer;
        PlaneArray<std::int32_t> ForwardChainPlane, BackwardChainPlane;
        PlaneArray<std::int8_t> EdgeFlags;  // the fast kernels' edge map, one byte a pixel
        // The chain lengths as 16-bit values, when a fast run's count of edge pixels allows.
        PlaneArray<std::uint16_t> ChainLengths16;
        fast::WindowScratch WindowSamples;  // the vector kernels' window statistics
    };
    Storage storage_;
};

}  // namespace plate
