// One stage, or the whole run, done the way LocalizationEngine::run does it with one set of
// kernels, split into an untimed load (the stage's input put in place, as the stage before would
// have left it) and the timed work.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "plate/fast/simd_level.h"
#include "plate/fast/window_scratch.h"
#include "plate/localization_run.h"
#include "plate/memory_host.h"
#include "stage_inputs.h"

namespace plate::bench {

enum class Stage {
    FullRun,
    Luminance,
    Normalization,
    EdgeMap,
    ChainFilter,
    Candidates,
    ResultImage
};
inline constexpr Stage AllStages[] = {Stage::FullRun,    Stage::Luminance,   Stage::Normalization,
                                      Stage::EdgeMap,    Stage::ChainFilter, Stage::Candidates,
                                      Stage::ResultImage};
// "full_run", "luminance", ...
std::string_view StageLabel(Stage stage);

// Which kernels: the reference ones, or the fast ones at one instruction-set level.
struct KernelChoice {
    Kernels kernels = Kernels::Fast;
    fast::SimdLevel level = fast::SimdLevel::Scalar;
    // "reference", "fast_scalar", "fast_avx2", "fast_avx512"
    std::string label() const;
};

class StageWork {
  public:
    StageWork(Stage stage, KernelChoice choice);
    // Untimed: puts the frame's input for the stage in place.
    void load(const StageInputs& in);
    // Timed: the stage itself.
    void run();

  private:
    Stage stage_;
    KernelChoice choice_;
    LocalizationEngine engine_;  // the full run
    MemoryHost host_;            // CaptureBitmap, Image1 and Image2
    DoublePlane work_, gray_, normalized_;
    bool normalizedOutsideClear_ = false;  // as the engine tracks it for its own plane
    fast::WindowScratch windowSamples_;    // kept from call to call, as the engine keeps its own
    PlaneArray<ColorValue> colorBuffer_;
    IntPlane forward_, backward_;
    std::vector<std::int8_t> flags_;  // the fast chain stage's scratch
    std::vector<std::uint16_t> lengths16_;
    BlockGrid counts_, density_;
    PlateCandidate best_, second_;
    long double edgeThreshold_;
};

}  // namespace plate::bench
