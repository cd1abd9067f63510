#include "plate/localization_run.h"

#include <optional>

#include "plate/chain_filter.h"
#include "plate/conversions.h"
#include "plate/edge_map.h"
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

LocalizationEngine::LocalizationEngine() : WorkPlane_(PlaneSize, 0.0), GrayPlane_(PlaneSize, 0.0) {}

void LocalizationEngine::run(RunHost& host, StageObserver* observer) {
    StageObserver quiet;
    StageObserver& watch = observer ? *observer : quiet;

    stage_ = RunStage::Parameters;
    host.repaint();
    const double StdReference = DoubleParameter(host, ParameterField::Edit10);
    const double GainPeak = DoubleParameter(host, ParameterField::Edit11);

    std::optional<TrackedBuffer<double>> NormalizedPlane;
    NormalizedPlane.emplace(ledger_, RunBuffer::NormalizedPlane, PlaneSize, 0.0);
    std::optional<TrackedBuffer<std::uint8_t>> ColorBuffer;
    ColorBuffer.emplace(ledger_, RunBuffer::ColorBuffer, ColorBufferBytes);

    stage_ = RunStage::Grab;
    host.grab();
    const HostHold hold(host);

    stage_ = RunStage::Luminance;
    ConvertLuminance(host, ColorBuffer->data(), WorkPlane_.data(), GrayPlane_.data());
    ColorBuffer.reset();
    watch.luminanceDone(WorkPlane_.data(), GrayPlane_.data());

    stage_ = RunStage::Normalization;
    NormalizeContrast(WorkPlane_.data(), StdReference, GainPeak, NormalizedPlane->data());
    watch.normalizationDone(NormalizedPlane->data());

    stage_ = RunStage::EdgeMap;
    const long double EdgeThreshold =
        EdgeThresholdFor(host.convertFloat(host.parameterText(ParameterField::Edit1)));
    BuildEdgeMap(NormalizedPlane->data(), EdgeThreshold, WorkPlane_.data());
    NormalizedPlane.reset();
    watch.edgeMapDone(WorkPlane_.data());

    stage_ = RunStage::ChainFilter;
    {
        TrackedBuffer<std::int32_t> ForwardChainPlane(ledger_, RunBuffer::ForwardChainPlane,
                                                      PlaneSize, 0);
        TrackedBuffer<std::int32_t> BackwardChainPlane(ledger_, RunBuffer::BackwardChainPlane,
                                                       PlaneSize, 0);
        ComputeChainPlanes(WorkPlane_.data(), ForwardChainPlane.data(), BackwardChainPlane.data());
        LazyInt ChainMin = IntegerParameter(host, ParameterField::Edit2);
        LazyInt ChainMax = IntegerParameter(host, ParameterField::Edit3);
        FilterChains(WorkPlane_.data(), ForwardChainPlane.data(), BackwardChainPlane.data(),
                     ChainMin, ChainMax);
    }
    watch.chainFilterDone(WorkPlane_.data());

    stage_ = RunStage::Candidates;
    const LedgerEntry candidates(ledger_, RunBuffer::Candidates);
    std::optional<TrackedBuffer<std::int32_t>> BlockCountGrid, BlockDensityGrid;
    BlockCountGrid.emplace(ledger_, RunBuffer::BlockCountGrid, GridSize, 0);
    BlockDensityGrid.emplace(ledger_, RunBuffer::BlockDensityGrid, GridSize, 0);
    // The plate size serves both the candidate search and the result image; whichever needs it
    // first converts it.
    LazyInt PlateWidth = IntegerParameter(host, ParameterField::Edit4);
    LazyInt PlateHeight = IntegerParameter(host, ParameterField::Edit5);
    CountEdgeBlocks(WorkPlane_.data(), BlockCountGrid->data());
    SmoothBlockCounts(BlockCountGrid->data(), BlockDensityGrid->data());
    const PlateCandidate BestCandidate = ChooseBestCandidate(BlockDensityGrid->data());
    const PlateCandidate SecondCandidate =
        ChooseSecondCandidate(BlockDensityGrid->data(), BestCandidate, PlateWidth, PlateHeight);
    watch.candidatesDone(BlockCountGrid->data(), BlockDensityGrid->data(), BestCandidate,
                         SecondCandidate);

    stage_ = RunStage::ResultImage;
    FillWhite(WorkPlane_.data());
    const CandidateWindows windows =
        WindowsFor(BestCandidate, SecondCandidate, PlateWidth, PlateHeight);
    CopyWindow(host, windows.first, WorkPlane_.data());
    CopyWindow(host, windows.second, WorkPlane_.data());
    BlockCountGrid.reset();
    BlockDensityGrid.reset();
    watch.resultImageDone(WorkPlane_.data(), windows);

    // Nothing below can stop the run, so it changes both images or neither.
    DrawResultImage(WorkPlane_.data(), host);
    host.showFrame();
    stage_ = RunStage::Completed;
}

}  // namespace plate
