#include "plate/localization_run.h"

#include <algorithm>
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
    RunBufferStorage(BufferLedger& ledger, RunBuffer id, PlaneArray<T>& storage, bool cleared)
        : data_(Allocated(storage)), entry_(ledger, id) {
        if (cleared) std::fill(data_, data_ + PlaneSize, T{});
    }
    T* data() { return data_; }

  private:
    T* data_;
    LedgerEntry entry_;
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
        case RunStage::Idle:
            return "idle";
        case RunStage::Parameters:
            return "parameters";
        case RunStage::Grab:
            return "grab";
        case RunStage::Luminance:
            return "luminance";
        case RunStage::Normalization:
            return "normalization";
        case RunStage::EdgeMap:
            return "edge_map";
        case RunStage::ChainFilter:
            return "chain_filter";
        case RunStage::Candidates:
            return "candidates";
        case RunStage::ResultImage:
            return "result_image";
        case RunStage::Completed:
            return "completed";
    }
    return "";
}

LocalizationEngine::LocalizationEngine(Kernels kernels, fast::SimdLevel simd)
    : kernels_(kernels), simd_(simd), WorkPlane_(PlaneSize, 0.0), GrayPlane_(PlaneSize, 0.0) {
    if (!fast::SimdLevelSupported(simd))
        throw std::invalid_argument("this processor cannot run the " +
                                    std::string(fast::SimdLevelName(simd)) + " kernels");
}

// One run from the grab to the display. Three ways through the stages share it: the reference
// kernels; the fast kernels with every plane in place (a watched run); and a lean run, which
// nobody watches, keeping WorkPlane's intermediate contents in cheaper forms (the luminance in
// GrayPlane, the edge map as flag bytes) and never writing them to WorkPlane.
class LocalizationEngine::Run {
  public:
    // The prologue that every run shares: the repaint, StdReference and GainPeak, the per-run
    // buffers that exist from the start, and the grab.
    Run(LocalizationEngine& engine, RunHost& host, StageObserver& watch);

    void reference();
    void fast();
    void lean();

    // Before an error leaves the run, WorkPlane gets what it holds at that point of a plain run.
    void materialize();

  private:
    // What WorkPlane should hold but may not yet in a lean run.
    enum class WorkPlaneForm {
        InPlace,    // WorkPlane itself is current
        GrayPlane,  // the luminance, which GrayPlane holds as well
        EdgeFlags,  // the (filtered) edge map as one flag byte per pixel
    };

    // The chain stage's planes, live in the ledger while it runs, and its two limits.
    struct ChainStage {
        ChainStage(Run& run, bool cleared);
        RunBufferStorage<std::int32_t> ForwardChainPlane, BackwardChainPlane;
        LazyInt ChainMin, ChainMax;
    };

    void fastFromEdgeMap();
    bool leanEdgeFlags();
    void normalizeFast(const double* luminance, const fast::BlockGains* gains, double* largest);

    void enter(RunStage stage) { engine_.stage_ = stage; }
    const ColorValue* frameColors();
    void luminanceDone();
    long double edgeThreshold();
    void edgeMapDone();
    void enterCandidates();
    void chooseCandidates();
    const CandidateWindows& chooseWindows();
    // The fast kernels' end of a run, on a white WorkPlane: the windows copied in, shown, done.
    void fastResultWindows();
    void resultImageDone();
    void finish();

    double* work() { return engine_.WorkPlane_.data(); }
    double* gray() { return engine_.GrayPlane_.data(); }
    std::int8_t* edgeFlags() { return Allocated(engine_.storage_.EdgeFlags); }
    std::uint16_t* chainLengths16() { return Allocated(engine_.storage_.ChainLengths16); }
    std::int32_t* counts() { return BlockCountGrid->data(); }
    std::int32_t* density() { return BlockDensityGrid->data(); }
    fast::SimdLevel simd() const { return engine_.simd_; }

    LocalizationEngine& engine_;
    RunHost& host_;
    StageObserver& watch_;
    // Whatever happens, WorkPlane is no longer known to hold that result image.
    const std::optional<CandidateWindows> previousWindows_;
    double StdReference = 0.0, GainPeak = 0.0;
    // The plate size serves both the candidate search and the result image; whichever needs it
    // first converts it.
    LazyInt PlateWidth, PlateHeight;
    // Released in the reverse order of their declaration when the run ends or stops: the grids
    // (a completed run releases them after its result image), BestCandidate and SecondCandidate,
    // then the host's hold, then whichever of ColorBuffer and NormalizedPlane still exist.
    std::optional<RunBufferStorage<double>> NormalizedPlane;
    std::optional<RunBufferStorage<ColorValue>> ColorBuffer;
    std::optional<HostHold> hold_;
    std::optional<LedgerEntry> candidates_;
    std::optional<TrackedBuffer<std::int32_t>> BlockCountGrid, BlockDensityGrid;
    PlateCandidate BestCandidate{}, SecondCandidate{};
    std::optional<CandidateWindows> windows_;
    WorkPlaneForm form_ = WorkPlaneForm::InPlace;
};

void LocalizationEngine::run(RunHost& host, StageObserver* observer) {
    StageObserver quiet;
    // Whether WorkPlane may skip its intermediate contents: nobody looks at them, and vector
    // kernels for the cheaper forms exist.
    const bool lean = kernels_ == Kernels::Fast && simd_ != fast::SimdLevel::Scalar &&
                      (observer == nullptr || !observer->wantsPlanes());
    Run pass(*this, host, observer ? *observer : quiet);
    try {
        if (kernels_ == Kernels::Reference)
            pass.reference();
        else if (lean)
            pass.lean();
        else
            pass.fast();
    } catch (...) {
        pass.materialize();
        throw;
    }
}

LocalizationEngine::Run::Run(LocalizationEngine& engine, RunHost& host, StageObserver& watch)
    : engine_(engine),
      host_(host),
      watch_(watch),
      previousWindows_(std::exchange(engine.resultWindows_, {})),
      PlateWidth(IntegerParameter(host, ParameterField::Edit4)),
      PlateHeight(IntegerParameter(host, ParameterField::Edit5)) {
    enter(RunStage::Parameters);
    host.repaint();
    StdReference = DoubleParameter(host, ParameterField::Edit10);
    GainPeak = DoubleParameter(host, ParameterField::Edit11);
    // The fast kernels write every element of the buffers they fill (the part of NormalizedPlane
    // that the stage leaves at 0.0 once, see normalizeFast), so those need no clearing.
    const bool cleared = engine.kernels_ == Kernels::Reference;
    NormalizedPlane.emplace(engine.ledger_, RunBuffer::NormalizedPlane,
                            engine.storage_.NormalizedPlane, cleared);
    ColorBuffer.emplace(engine.ledger_, RunBuffer::ColorBuffer, engine.storage_.ColorBuffer, false);
    enter(RunStage::Grab);
    host.grab();
    hold_.emplace(host);
}

void LocalizationEngine::Run::reference() {
    enter(RunStage::Luminance);
    ConvertLuminance(host_, reinterpret_cast<std::uint8_t*>(ColorBuffer->data()), work(), gray());
    luminanceDone();

    enter(RunStage::Normalization);
    NormalizeContrast(work(), StdReference, GainPeak, NormalizedPlane->data());
    watch_.normalizationDone(NormalizedPlane->data());

    enter(RunStage::EdgeMap);
    BuildEdgeMap(NormalizedPlane->data(), edgeThreshold(), work());
    edgeMapDone();

    enter(RunStage::ChainFilter);
    {
        ChainStage chains(*this, true);  // the reference passes rely on zero planes
        ComputeChainPlanes(work(), chains.ForwardChainPlane.data(),
                           chains.BackwardChainPlane.data());
        FilterChains(work(), chains.ForwardChainPlane.data(), chains.BackwardChainPlane.data(),
                     chains.ChainMin, chains.ChainMax);
    }
    watch_.chainFilterDone(work());

    enterCandidates();
    CountEdgeBlocks(work(), counts());
    SmoothBlockCounts(counts(), density());
    chooseCandidates();

    enter(RunStage::ResultImage);
    FillWhite(work());
    const CandidateWindows& windows = chooseWindows();
    for (const PixelWindow& window : {windows.first, windows.second})
        CopyWindow(host_, window, work());
    resultImageDone();

    DrawResultImage(work(), host_);
    finish();
}

void LocalizationEngine::Run::fast() {
    enter(RunStage::Luminance);
    fast::ConvertLuminance(frameColors(), work(), gray(), simd());
    luminanceDone();

    enter(RunStage::Normalization);
    normalizeFast(work(), nullptr, nullptr);

    enter(RunStage::EdgeMap);
    fast::BuildEdgeMap(NormalizedPlane->data(), edgeThreshold(), work(), simd());
    fastFromEdgeMap();
}

// The rest of a fast run from the edge map in WorkPlane: also the way on for a lean run whose
// edge map went to WorkPlane.
void LocalizationEngine::Run::fastFromEdgeMap() {
    edgeMapDone();

    enter(RunStage::ChainFilter);
    {
        // Nothing looks at the chain planes once the stage is done, so the kernels keep only the
        // chain lengths, as 16-bit values, where the count of edge pixels allows; the edge map's
        // flags go to the lean runs' buffer, free in this run.
        ChainStage chains(*this, false);
        fast::FilterEdgeMapChains(work(), chains.ForwardChainPlane.data(),
                                  chains.BackwardChainPlane.data(), edgeFlags(), chainLengths16(),
                                  chains.ChainMin, chains.ChainMax, simd());
    }
    watch_.chainFilterDone(work());

    enterCandidates();
    fast::CountEdgeBlocks(work(), counts(), simd());
    fast::SmoothBlockCounts(counts(), density());
    chooseCandidates();

    enter(RunStage::ResultImage);
    FillWhite(work());
    fastResultWindows();
}

void LocalizationEngine::Run::lean() {
    enter(RunStage::Luminance);
    fast::LuminanceOfColors(frameColors(), PlaneSize, gray(), simd());
    form_ = WorkPlaneForm::GrayPlane;
    ColorBuffer.reset();

    enter(RunStage::Normalization);
    if (!leanEdgeFlags()) return fastFromEdgeMap();
    form_ = WorkPlaneForm::EdgeFlags;
    NormalizedPlane.reset();

    enter(RunStage::ChainFilter);
    {
        ChainStage chains(*this, false);
        std::uint16_t* lengths = chainLengths16();
        if (fast::ComputeChainLengths16FromFlags(edgeFlags(), lengths, simd())) {
            fast::FilterChainFlags16(edgeFlags(), lengths, chains.ChainMin, chains.ChainMax,
                                     simd());
        } else {
            std::int32_t* forward = chains.ForwardChainPlane.data();
            std::int32_t* backward = chains.BackwardChainPlane.data();
            fast::ComputeChainPlanesFromFlags(edgeFlags(), forward, backward, simd());
            fast::FilterChainFlags(edgeFlags(), forward, backward, chains.ChainMin, chains.ChainMax,
                                   simd());
        }
    }

    enterCandidates();
    fast::CountEdgeBlocksFromFlags(edgeFlags(), counts(), simd());
    fast::SmoothBlockCounts(counts(), density());
    chooseCandidates();

    enter(RunStage::ResultImage);
    // WorkPlane has not been written since the last result image.
    if (previousWindows_)
        WhitenWindows(*previousWindows_, work());
    else
        FillWhite(work());
    form_ = WorkPlaneForm::InPlace;
    fastResultWindows();
}

// Normalization and edge map of a lean run, from the luminance in GrayPlane: true with the edge
// map in the flags; false, when the flag kernels decline, with it in WorkPlane. A lean run needs
// NormalizedPlane only for the edge map. When it can show that no output overflows (from block
// gains of plain window statistics, or else from the exact gains), nothing can stop the run
// before Edit1 is converted: it converts Edit1 first and takes the edge flags from the
// luminance and the gains, without making NormalizedPlane. The exact gains are made only when
// needed. (A lean run never uses the scalar level.)
bool LocalizationEngine::Run::leanEdgeFlags() {
    const double* luminance = gray();
    std::optional<fast::BlockGains> gains;
    const auto exactGains = [&]() -> const fast::BlockGains& {
        if (!gains) {
            gains.emplace();
            fast::GainsOfLuminance(luminance, StdReference, GainPeak, *gains, simd(),
                                   engine_.storage_.WindowSamples);
        }
        return *gains;
    };
    // NormalizedPlane's largest magnitude, which the kernel finds for the edge flags.
    double largest = -1.0;
    const auto normalize = [&] { normalizeFast(luminance, gains ? &*gains : nullptr, &largest); };
    fast::ApproximateGains approximate;
    const bool approximated =
        fast::ApproximateGainsOfLuminance(luminance, StdReference, GainPeak, approximate, simd()) &&
        approximate.largest <= 0x1p1023;
    const bool edgesFirst = approximated || fast::OutputsFitDoubles(exactGains());
    if (!edgesFirst) normalize();

    enter(RunStage::EdgeMap);
    const long double EdgeThreshold = edgeThreshold();
    std::int8_t* flags = edgeFlags();
    if (edgesFirst) {
        if ((approximated &&
             fast::BuildEdgeFlagsOfApproximateGains(luminance, approximate, EdgeThreshold, flags,
                                                    simd(), exactGains)) ||
            fast::BuildEdgeFlagsOfLuminance(luminance, exactGains(), EdgeThreshold, flags, simd()))
            return true;
        normalize();  // cannot raise: the outputs fit
    }
    if (fast::BuildEdgeFlags(NormalizedPlane->data(), EdgeThreshold, flags, simd(), largest))
        return true;
    // The edge map goes to WorkPlane, which first gets what it holds here in a plain run.
    materialize();
    fast::BuildEdgeMap(NormalizedPlane->data(), EdgeThreshold, work(), simd());
    return false;
}

// The fast normalization of `luminance` into NormalizedPlane, from the exact gains when they
// were made; `largest`, when not null, gets its largest magnitude (a few operations more per
// output). The kernels write NormalizedPlane's processed area and nothing else ever writes its
// storage, so the 0.0 outside that area needs writing once only.
void LocalizationEngine::Run::normalizeFast(const double* luminance, const fast::BlockGains* gains,
                                            double* largest) {
    bool& outsideClear = engine_.storage_.NormalizedOutsideClear;
    if (gains)
        fast::NormalizeLuminanceWithGains(luminance, *gains, NormalizedPlane->data(), simd(),
                                          largest, outsideClear);
    else
        fast::NormalizeLuminance(luminance, StdReference, GainPeak, NormalizedPlane->data(), simd(),
                                 engine_.storage_.WindowSamples, largest, outsideClear);
    outsideClear = true;
    watch_.normalizationDone(NormalizedPlane->data());
}

void LocalizationEngine::Run::materialize() {
    if (form_ == WorkPlaneForm::GrayPlane)
        std::copy(engine_.GrayPlane_.begin(), engine_.GrayPlane_.end(), engine_.WorkPlane_.begin());
    else if (form_ == WorkPlaneForm::EdgeFlags)
        fast::ExpandEdgeFlags(edgeFlags(), work());
    form_ = WorkPlaneForm::InPlace;
}

LocalizationEngine::Run::ChainStage::ChainStage(Run& run, bool cleared)
    : ForwardChainPlane(run.engine_.ledger_, RunBuffer::ForwardChainPlane,
                        run.engine_.storage_.ForwardChainPlane, cleared),
      BackwardChainPlane(run.engine_.ledger_, RunBuffer::BackwardChainPlane,
                         run.engine_.storage_.BackwardChainPlane, cleared),
      ChainMin(IntegerParameter(run.host_, ParameterField::Edit2)),
      ChainMax(IntegerParameter(run.host_, ParameterField::Edit3)) {}

// The frame's colour values for the fast kernels: where the host keeps them when it lends them,
// else in ColorBuffer after one bulk read.
const ColorValue* LocalizationEngine::Run::frameColors() {
    if (const ColorValue* colors = host_.frameData()) return colors;
    host_.readFrame(ColorBuffer->data());
    return ColorBuffer->data();
}

void LocalizationEngine::Run::luminanceDone() {
    ColorBuffer.reset();
    watch_.luminanceDone(work(), gray());
}

long double LocalizationEngine::Run::edgeThreshold() {
    return EdgeThresholdFor(host_.convertFloat(host_.parameterText(ParameterField::Edit1)));
}

void LocalizationEngine::Run::edgeMapDone() {
    NormalizedPlane.reset();
    watch_.edgeMapDone(work());
}

void LocalizationEngine::Run::enterCandidates() {
    enter(RunStage::Candidates);
    candidates_.emplace(engine_.ledger_, RunBuffer::Candidates);
    BlockCountGrid.emplace(engine_.ledger_, RunBuffer::BlockCountGrid, GridSize, 0);
    BlockDensityGrid.emplace(engine_.ledger_, RunBuffer::BlockDensityGrid, GridSize, 0);
}

void LocalizationEngine::Run::chooseCandidates() {
    BestCandidate = ChooseBestCandidate(density());
    SecondCandidate = ChooseSecondCandidate(density(), BestCandidate, PlateWidth, PlateHeight);
    watch_.candidatesDone(counts(), density(), BestCandidate, SecondCandidate);
}

const CandidateWindows& LocalizationEngine::Run::chooseWindows() {
    return windows_.emplace(WindowsFor(BestCandidate, SecondCandidate, PlateWidth, PlateHeight));
}

void LocalizationEngine::Run::fastResultWindows() {
    const CandidateWindows& windows = chooseWindows();
    for (const PixelWindow& window : {windows.first, windows.second})
        fast::CopyWindow(host_, window, work());
    resultImageDone();

    fast::DrawResultWindows(work(), windows, host_);
    finish();
}

void LocalizationEngine::Run::resultImageDone() {
    engine_.resultWindows_ = windows_;
    BlockCountGrid.reset();
    BlockDensityGrid.reset();
    watch_.resultImageDone(work(), *windows_);
}

// Nothing from the drawing of the result image on can stop the run, so it changes both images
// or neither.
void LocalizationEngine::Run::finish() {
    host_.showFrame();
    enter(RunStage::Completed);
}

}  // namespace plate
