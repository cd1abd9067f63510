#include "plate/localization_run.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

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

namespace plate {

namespace {

// Gives the grab's hold back on every way out of the run.
class HostHold {
public:
    explicit HostHold(RunHost& host) : host_(host) {}
    ~HostHold() { host_.release(); }
    HostHold(const HostHold&) = delete;
    HostHold& operator=(const HostHold&) = delete;

private:
    RunHost& host_;
};

// A plane of PlaneSize elements in storage that the engine keeps between runs, allocated on
// first use.
template <typename T>
T* Allocated(PlaneArray<T>& storage) {
    if (!storage) storage = NewPlaneArray<T>(PlaneSize);
    return storage.get();
}

// A per-run plane of PlaneSize elements, live in the ledger while it exists, in storage that the
// engine keeps between runs; cleared to zero on creation only when asked, since the fast kernels
// overwrite every element anyway.
template <typename T>
class RunBufferStorage {
public:
    RunBufferStorage(BufferLedger& ledger, RunBuffer id, PlaneArray<T>& storage,
                     bool cleared)
        : data_(Allocated(storage)), entry_(ledger, id) {
        if (cleared) std::fill(data_, data_ + PlaneSize, T{});
    }
    T* data() { return data_; }

private:
    T* data_;
    LedgerEntry entry_;
};

// What WorkPlane should hold but may not yet in a fast run that keeps it in cheaper forms.
enum class WorkPlaneForm {
    InPlace,    // WorkPlane itself is current
    GrayPlane,  // the luminance, which GrayPlane holds as well
    EdgeFlags,  // the (filtered) edge map as one flag byte per pixel
};

LazyInt IntegerParameter(RunHost& host, ParameterField field) {
    return LazyInt([&host, field] { return host.convertInt(host.parameterText(field)); });
}

double DoubleParameter(RunHost& host, ParameterField field) {
    return RoundToDouble(host.convertFloat(host.parameterText(field)));
}

}  // namespace

std::string_view StageName(RunStage stage) {
    switch (stage) {
        case RunStage::Idle: return "idle";
        case RunStage::Parameters: return "parameters";
        case RunStage::Grab: return "grab";
        case RunStage::Luminance: return "luminance";
        case RunStage::Normalization: return "normalization";
        case RunStage::EdgeMap: return "edge_map";
        case RunStage::ChainFilter: return "chain_filter";
        case RunStage::Candidates: return "candidates";
        case RunStage::ResultImage: return "result_image";
        case RunStage::Completed: return "completed";
    }
    return "";
}

LocalizationEngine::LocalizationEngine(Kernels kernels, fast::SimdLevel simd)
    : kernels_(kernels), simd_(simd), WorkPlane_(PlaneSize, 0.0), GrayPlane_(PlaneSize, 0.0) {
    if (!fast::SimdLevelSupported(simd))
        throw std::invalid_argument("this processor cannot run the " +
                                    std::string(fast::SimdLevelName(simd)) + " kernels");
}

void LocalizationEngine::run(RunHost& host, StageObserver* observer) {
    StageObserver quiet;
    StageObserver& watch = observer ? *observer : quiet;
    const bool fastKernels = kernels_ == Kernels::Fast;
    // Whether WorkPlane may skip its intermediate contents: nobody looks at them, and vector
    // kernels for the cheaper forms exist.
    bool lean = fastKernels && simd_ != fast::SimdLevel::Scalar &&
                (observer == nullptr || !observer->wantsPlanes());

    // Whatever happens below, WorkPlane is no longer known to hold that result image.
    const std::optional<CandidateWindows> previousWindows = std::exchange(resultWindows_, {});

    stage_ = RunStage::Parameters;
    host.repaint();
    const double StdReference = DoubleParameter(host, ParameterField::Edit10);
    const double GainPeak = DoubleParameter(host, ParameterField::Edit11);

    // The fast kernels write every element of the buffers they fill (the part of NormalizedPlane
    // that the stage leaves at 0.0 once, see findEdges), so those need no clearing.
    std::optional<RunBufferStorage<double>> NormalizedPlane;
    NormalizedPlane.emplace(ledger_, RunBuffer::NormalizedPlane, storage_.NormalizedPlane,
                            !fastKernels);
    std::optional<RunBufferStorage<ColorValue>> ColorBuffer;
    ColorBuffer.emplace(ledger_, RunBuffer::ColorBuffer, storage_.ColorBuffer, false);

    stage_ = RunStage::Grab;
    host.grab();
    const HostHold hold(host);

    WorkPlaneForm form = WorkPlaneForm::InPlace;
    std::int8_t* flags = nullptr;
    if (lean) flags = Allocated(storage_.EdgeFlags);
    // Before an error leaves the run, WorkPlane gets what it holds at that point of a plain run.
    const auto materialize = [&] {
        if (form == WorkPlaneForm::GrayPlane)
            std::copy(GrayPlane_.begin(), GrayPlane_.end(), WorkPlane_.begin());
        else if (form == WorkPlaneForm::EdgeFlags)
            fast::ExpandEdgeFlags(flags, WorkPlane_.data());
        form = WorkPlaneForm::InPlace;
    };
    // BestCandidate and SecondCandidate live until the run ends.
    std::optional<LedgerEntry> candidates;
    std::optional<CandidateWindows> windows;
    try {
        stage_ = RunStage::Luminance;
        if (fastKernels) {
            // The frame arrives in ColorBuffer in one bulk read, as colour values, unless the
            // host lets the kernel read it where it is.
            const ColorValue* colors = host.frameData();
            if (!colors) {
                host.readFrame(ColorBuffer->data());
                colors = ColorBuffer->data();
            }
            if (lean) {
                fast::LuminanceOfColors(colors, PlaneSize, GrayPlane_.data(), simd_);
                form = WorkPlaneForm::GrayPlane;
            } else {
                fast::ConvertLuminance(colors, WorkPlane_.data(), GrayPlane_.data(), simd_);
            }
        } else {
            ConvertLuminance(host, reinterpret_cast<std::uint8_t*>(ColorBuffer->data()),
                             WorkPlane_.data(), GrayPlane_.data());
        }
        ColorBuffer.reset();
        if (!lean) watch.luminanceDone(WorkPlane_.data(), GrayPlane_.data());

        stage_ = RunStage::Normalization;
        // In a lean run GrayPlane holds the luminance that WorkPlane would hold.
        const double* luminance = lean ? GrayPlane_.data() : WorkPlane_.data();
        if (findEdges(host, watch, lean, luminance, StdReference, GainPeak,
                      NormalizedPlane->data(), flags, materialize))
            form = WorkPlaneForm::EdgeFlags;
        else
            lean = false;  // WorkPlane holds the edge map
        NormalizedPlane.reset();
        if (!lean) watch.edgeMapDone(WorkPlane_.data());

        stage_ = RunStage::ChainFilter;
        filterEdgeChains(host, lean ? flags : nullptr);
        if (!lean) watch.chainFilterDone(WorkPlane_.data());

        stage_ = RunStage::Candidates;
        candidates.emplace(ledger_, RunBuffer::Candidates);
        std::optional<TrackedBuffer<std::int32_t>> BlockCountGrid, BlockDensityGrid;
        BlockCountGrid.emplace(ledger_, RunBuffer::BlockCountGrid, GridSize, 0);
        BlockDensityGrid.emplace(ledger_, RunBuffer::BlockDensityGrid, GridSize, 0);
        // The plate size serves both the candidate search and the result image; whichever needs
        // it first converts it.
        LazyInt PlateWidth = IntegerParameter(host, ParameterField::Edit4);
        LazyInt PlateHeight = IntegerParameter(host, ParameterField::Edit5);
        if (lean) {
            fast::CountEdgeBlocksFromFlags(flags, BlockCountGrid->data(), simd_);
            fast::SmoothBlockCounts(BlockCountGrid->data(), BlockDensityGrid->data());
        } else if (fastKernels) {
            fast::CountEdgeBlocks(WorkPlane_.data(), BlockCountGrid->data(), simd_);
            fast::SmoothBlockCounts(BlockCountGrid->data(), BlockDensityGrid->data());
        } else {
            CountEdgeBlocks(WorkPlane_.data(), BlockCountGrid->data());
            SmoothBlockCounts(BlockCountGrid->data(), BlockDensityGrid->data());
        }
        const PlateCandidate BestCandidate = ChooseBestCandidate(BlockDensityGrid->data());
        const PlateCandidate SecondCandidate = ChooseSecondCandidate(
            BlockDensityGrid->data(), BestCandidate, PlateWidth, PlateHeight);
        watch.candidatesDone(BlockCountGrid->data(), BlockDensityGrid->data(), BestCandidate,
                             SecondCandidate);

        stage_ = RunStage::ResultImage;
        // A lean run has not written WorkPlane since the last result image.
        if (lean && previousWindows)
            WhitenWindows(*previousWindows, WorkPlane_.data());
        else
            FillWhite(WorkPlane_.data());
        form = WorkPlaneForm::InPlace;
        windows = WindowsFor(BestCandidate, SecondCandidate, PlateWidth, PlateHeight);
        for (const PixelWindow& window : {windows->first, windows->second}) {
            if (fastKernels)
                fast::CopyWindow(host, window, WorkPlane_.data());
            else
                CopyWindow(host, window, WorkPlane_.data());
        }
        resultWindows_ = windows;
        BlockCountGrid.reset();
        BlockDensityGrid.reset();
        watch.resultImageDone(WorkPlane_.data(), *windows);
    } catch (...) {
        materialize();
        throw;
    }

    // Nothing below can stop the run, so it changes both images or neither.
    if (fastKernels)
        fast::DrawResultWindows(WorkPlane_.data(), *windows, host);
    else
        DrawResultImage(WorkPlane_.data(), host);
    host.showFrame();
    stage_ = RunStage::Completed;
}

bool LocalizationEngine::findEdges(RunHost& host, StageObserver& watch, bool lean,
                                   const double* luminance, double StdReference, double GainPeak,
                                   double* NormalizedPlane, std::int8_t* flags,
                                   const std::function<void()>& beforeWorkPlane) {
    const bool fastKernels = kernels_ == Kernels::Fast;
    // A lean run needs NormalizedPlane only for the edge map. When it can show that no output
    // overflows (from block gains of plain window statistics, or else from the exact gains),
    // nothing can stop the run before Edit1 is converted: it converts Edit1 first and takes the
    // edge flags from the luminance and the gains, without making NormalizedPlane. The exact
    // gains are made only when needed. (A lean run never uses the scalar level.)
    std::optional<fast::BlockGains> gains;
    const auto exactGains = [&]() -> const fast::BlockGains& {
        if (!gains) {
            gains.emplace();
            fast::GainsOfLuminance(luminance, StdReference, GainPeak, *gains, simd_);
        }
        return *gains;
    };
    // NormalizedPlane's largest magnitude, when the kernel finds it. Only the edge flags of a
    // lean run use it, and finding it costs the kernel a few operations per output.
    double largest = -1.0;
    double* const wantLargest = lean ? &largest : nullptr;
    // The fast kernels write NormalizedPlane's processed area and nothing else ever writes its
    // storage, so the 0.0 outside that area needs writing once only.
    const auto normalize = [&] {
        bool& outsideClear = storage_.NormalizedOutsideClear;
        if (gains)
            fast::NormalizeLuminanceWithGains(luminance, *gains, NormalizedPlane, simd_,
                                              wantLargest, outsideClear);
        else if (fastKernels)
            fast::NormalizeLuminance(luminance, StdReference, GainPeak, NormalizedPlane, simd_,
                                     wantLargest, outsideClear);
        else
            NormalizeContrast(luminance, StdReference, GainPeak, NormalizedPlane);
        outsideClear = fastKernels;
        watch.normalizationDone(NormalizedPlane);
    };
    fast::ApproximateGains approximate;
    bool approximated = false, edgesFirst = false;
    if (lean) {
        approximated = fast::ApproximateGainsOfLuminance(luminance, StdReference, GainPeak,
                                                         approximate, simd_) &&
                       approximate.largest <= 0x1p1023;
        edgesFirst = approximated || fast::OutputsFitDoubles(exactGains());
    }
    if (!edgesFirst) normalize();

    stage_ = RunStage::EdgeMap;
    const long double EdgeThreshold =
        EdgeThresholdFor(host.convertFloat(host.parameterText(ParameterField::Edit1)));
    if (edgesFirst) {
        if ((approximated && fast::BuildEdgeFlagsOfApproximateGains(luminance, approximate,
                                                                    EdgeThreshold, flags, simd_,
                                                                    exactGains)) ||
            fast::BuildEdgeFlagsOfLuminance(luminance, exactGains(), EdgeThreshold, flags, simd_))
            return true;
        normalize();  // cannot raise: the outputs fit
    }
    if (lean && fast::BuildEdgeFlags(NormalizedPlane, EdgeThreshold, flags, simd_, largest))
        return true;
    // The edge map goes to WorkPlane, which first gets what it holds here in a plain run.
    beforeWorkPlane();
    if (fastKernels)
        fast::BuildEdgeMap(NormalizedPlane, EdgeThreshold, WorkPlane_.data(), simd_);
    else
        BuildEdgeMap(NormalizedPlane, EdgeThreshold, WorkPlane_.data());
    return false;
}

void LocalizationEngine::filterEdgeChains(RunHost& host, std::int8_t* flags) {
    const bool fastKernels = kernels_ == Kernels::Fast;
    RunBufferStorage<std::int32_t> ForwardChainPlane(ledger_, RunBuffer::ForwardChainPlane,
                                                     storage_.ForwardChainPlane, !fastKernels);
    RunBufferStorage<std::int32_t> BackwardChainPlane(ledger_, RunBuffer::BackwardChainPlane,
                                                      storage_.BackwardChainPlane, !fastKernels);
    LazyInt ChainMin = IntegerParameter(host, ParameterField::Edit2);
    LazyInt ChainMax = IntegerParameter(host, ParameterField::Edit3);
    // Nothing looks at the chain planes once the stage is done, so the fast kernels keep only the
    // chain lengths, as 16-bit values, where the count of edge pixels allows.
    std::uint16_t* lengths = fastKernels ? Allocated(storage_.ChainLengths16) : nullptr;
    if (flags) {
        if (fast::ComputeChainLengths16FromFlags(flags, lengths, simd_)) {
            fast::FilterChainFlags16(flags, lengths, ChainMin, ChainMax, simd_);
        } else {
            fast::ComputeChainPlanesFromFlags(flags, ForwardChainPlane.data(),
                                              BackwardChainPlane.data(), simd_);
            fast::FilterChainFlags(flags, ForwardChainPlane.data(), BackwardChainPlane.data(),
                                   ChainMin, ChainMax, simd_);
        }
    } else if (fastKernels) {
        // The edge map's flags go to the lean runs' buffer, free in this run.
        fast::FilterEdgeMapChains(WorkPlane_.data(), ForwardChainPlane.data(),
                                  BackwardChainPlane.data(), Allocated(storage_.EdgeFlags),
                                  lengths, ChainMin, ChainMax, simd_);
    } else {
        ComputeChainPlanes(WorkPlane_.data(), ForwardChainPlane.data(), BackwardChainPlane.data());
        FilterChains(WorkPlane_.data(), ForwardChainPlane.data(), BackwardChainPlane.data(),
                     ChainMin, ChainMax);
    }
}

}  // namespace plate
