/*
 * Runs one localization stage, or the whole run, with either the reference or the fast kernels. A
 * StageWork is made for one stage and one kernel choice; for each frame the caller calls load,
 * untimed, which places the recorded input in the members, and then run, timed, which works from
 * those members and leaves its output in them. The buffers are reused from frame to frame, so both
 * functions have to deal with what the previous frame left behind. Preparation that belongs to a
 * kernel's work, such as clearing planes, is done in run and therefore counted.
 */
#include "stage_work.h"

#include <algorithm>

#include "plate/candidates.h"
#include "plate/chain_filter.h"
#include "plate/conversions.h"
#include "plate/edge_map.h"
#include "plate/fast/candidates.h"
#include "plate/fast/chain_filter.h"
#include "plate/fast/edge_map.h"
#include "plate/fast/luminance.h"
#include "plate/fast/normalization.h"
#include "plate/fast/result_image.h"
#include "plate/luminance.h"
#include "plate/normalization.h"
#include "plate/parameters.h"
#include "plate/result_image.h"

namespace plate::bench {

namespace {

// The default parameter texts, converted once: the conversions are not what is being timed.
constexpr double StdReference = 20.0, GainPeak = 3.0;
constexpr std::int32_t ChainMinValue = 10, ChainMaxValue = 56;
constexpr std::int32_t PlateWidthValue = 80, PlateHeightValue = 20;

// Wraps a plain number in the deferred form that the kernels take. The lambda captures by value
// because it may be called after this function has returned.
LazyInt Given(std::int32_t value) {
    return LazyInt([value] { return value; });
}

}  // namespace

// These labels form part of the benchmark names and of the keys under which figures are stored and
// looked up. The summary pads them to 14 characters by subtracting their length, so a longer label
// would make that unsigned subtraction wrap.
std::string_view StageLabel(Stage stage) {
    switch (stage) {
        case Stage::FullRun:
            return "full_run";
        case Stage::Luminance:
            return "luminance";
        case Stage::Normalization:
            return "normalization";
        case Stage::EdgeMap:
            return "edge_map";
        case Stage::ChainFilter:
            return "chain_filter";
        case Stage::Candidates:
            return "candidates";
        case Stage::ResultImage:
            return "result_image";
    }
    // Reached only by a value that matches none of the cases.
    return "";
}

// The level plays no part in the reference label; the summary looks up exactly "reference" when it
// works out the speed-up.
std::string KernelChoice::label() const {
    if (kernels == Kernels::Reference) return "reference";
    return "fast_" + std::string(fast::SimdLevelName(level));
}

// Creates the buffers for all stages at their full size whatever the stage, and converts the
// default threshold text once, so that neither is timed.
StageWork::StageWork(Stage stage, KernelChoice choice)
    : stage_(stage),
      choice_(choice),
      engine_(choice.kernels, choice.level),
      work_(PlaneSize),
      gray_(PlaneSize),
      normalized_(PlaneSize),
      colorBuffer_(NewPlaneArray<ColorValue>(PlaneSize)),
      forward_(PlaneSize),
      backward_(PlaneSize),
      flags_(PlaneSize),
      lengths16_(PlaneSize),
      counts_(GridSize),
      density_(GridSize),
      edgeThreshold_(EdgeThresholdFor(StrToFloat(DefaultText(ParameterField::Edit1)))) {}

// Must come before each run, not just the first: the chain filter, for one, changes work_ in
// place, and a second run on the same plane would start from an already filtered map. Each case
// sets only what its stage reads.
void StageWork::load(const StageInputs& in) {
    host_.calls.clear();  // the host's record of calls would otherwise grow run after run
    switch (stage_) {
        case Stage::FullRun:
            host_.source = in.frame;
            break;
        case Stage::Luminance:
            host_.captureBitmap = in.frame;
            break;
        case Stage::Normalization:
            work_ = in.luminance;
            break;
        case Stage::EdgeMap:
            normalized_ = in.normalized;
            break;
        case Stage::ChainFilter:
            work_ = in.edgeMap;
            break;
        case Stage::Candidates:
            work_ = in.filtered;
            break;
        case Stage::ResultImage:
            // No plane is loaded here, because run paints work_ white before using it; the
            // candidates come from the recorded run, not from the Candidates stage.
            host_.captureBitmap = in.frame;
            best_ = in.best;
            second_ = in.second;
            break;
    }
}

void StageWork::run() {
    const bool fastKernels = choice_.kernels == Kernels::Fast;
    const fast::SimdLevel level = choice_.level;
    switch (stage_) {
        case Stage::FullRun:
            engine_.run(host_);
            return;
        case Stage::Luminance:
            if (fastKernels) {
                // The fast kernel takes colour values that are already in memory, so the frame is
                // read here, inside the timed call. The reference is given the host itself, with
                // the same buffer passed as bytes.
                host_.readFrame(colorBuffer_.get());
                fast::ConvertLuminance(colorBuffer_.get(), work_.data(), gray_.data(), level);
            } else {
                ConvertLuminance(host_, reinterpret_cast<std::uint8_t*>(colorBuffer_.get()),
                                 work_.data(), gray_.data());
            }
            return;
        case Stage::Normalization:
            if (fastKernels) {
                // As a run that shows its planes calls it: the input is the luminance kernel's
                // plane, the largest output magnitude is not asked for (only the edge flags of a
                // run that nobody watches use it), and the plane's 0.0 outside the processed
                // area, once written, is known to be there.
                fast::NormalizeLuminance(work_.data(), StdReference, GainPeak, normalized_.data(),
                                         level, windowSamples_, nullptr, normalizedOutsideClear_);
                // Stays true for the life of the object: this stage's load replaces only work_, so
                // nothing else writes to normalized_. Loading that plane here as well would break
                // the promise made to the kernel.
                normalizedOutsideClear_ = true;
            } else {
                // The reference writes only the processed area; the rest must be 0.0, as the run's
                // freshly created plane is.
                std::fill(normalized_.begin(), normalized_.end(), 0.0);
                NormalizeContrast(work_.data(), StdReference, GainPeak, normalized_.data());
            }
            return;
        case Stage::EdgeMap:
            if (fastKernels)
                fast::BuildEdgeMap(normalized_.data(), edgeThreshold_, work_.data(), level);
            else
                BuildEdgeMap(normalized_.data(), edgeThreshold_, work_.data());
            return;
        case Stage::ChainFilter: {
            LazyInt ChainMin = Given(ChainMinValue), ChainMax = Given(ChainMaxValue);
            if (fastKernels) {
                // As the run calls it: 16-bit chain values where they apply.
                fast::FilterEdgeMapChains(work_.data(), forward_.data(), backward_.data(),
                                          flags_.data(), lengths16_.data(), ChainMin, ChainMax,
                                          level);
            } else {
                // The reference passes rely on planes created with every element 0.
                std::fill(forward_.begin(), forward_.end(), 0);
                std::fill(backward_.begin(), backward_.end(), 0);
                // The order matters: the first call fills the forward and backward planes from the
                // edge map, and the second uses both, with the two limits, to filter that map.
                ComputeChainPlanes(work_.data(), forward_.data(), backward_.data());
                FilterChains(work_.data(), forward_.data(), backward_.data(), ChainMin, ChainMax);
            }
            return;
        }
        case Stage::Candidates: {
            // Both grids are cleared for either kernel set, so that no count from the previous
            // frame is left in them; the cost falls equally on both.
            std::fill(counts_.begin(), counts_.end(), 0);
            std::fill(density_.begin(), density_.end(), 0);
            if (fastKernels) {
                fast::CountEdgeBlocks(work_.data(), counts_.data(), level);
                fast::SmoothBlockCounts(counts_.data(), density_.data());
            } else {
                CountEdgeBlocks(work_.data(), counts_.data());
                SmoothBlockCounts(counts_.data(), density_.data());
            }
            LazyInt PlateWidth = Given(PlateWidthValue), PlateHeight = Given(PlateHeightValue);
            // The choice of candidates is the same code for both kernel sets, so only the counting
            // and smoothing differ. The second choice takes the best one as input and has to
            // follow it.
            best_ = ChooseBestCandidate(density_.data());
            second_ = ChooseSecondCandidate(density_.data(), best_, PlateWidth, PlateHeight);
            return;
        }
        case Stage::ResultImage: {
            // Has to precede the window copies, which it would otherwise paint over; it also
            // removes the image drawn for the previous frame.
            FillWhite(work_.data());
            LazyInt PlateWidth = Given(PlateWidthValue), PlateHeight = Given(PlateHeightValue);
            // Turns the two candidates and the plate size into the two windows that are copied
            // from the host's frame into the white plane before it is drawn.
            const CandidateWindows windows = WindowsFor(best_, second_, PlateWidth, PlateHeight);
            CopyWindow(host_, windows.first, work_.data());
            CopyWindow(host_, windows.second, work_.data());
            if (fastKernels)
                fast::DrawResultImage(work_.data(), host_, level);
            else
                DrawResultImage(work_.data(), host_);
            host_.showFrame();
            return;
        }
    }
}

}  // namespace plate::bench
