// Whole runs recorded stage by stage, for checking that the fast kernels give the reference
// kernels' results bit for bit: every plane, grid, candidate, window, the drawn image, the host
// calls (and so the order of the lazy conversions), and where and how a run stopped.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "plate/errors.h"
#include "plate/localization_run.h"
#include "plate/memory_host.h"

namespace plate::run_comparison {

// The seven parameter texts, in the order of AllParameterFields (Edit1 ... Edit5, Edit10, Edit11).
using Texts = std::array<std::string, 7>;

inline Texts DefaultTexts() {
    Texts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = std::string(DefaultText(AllParameterFields[i]));
    return texts;
}

// The defaults with some fields replaced.
inline Texts TextsWith(std::initializer_list<std::pair<ParameterField, std::string>> changes) {
    Texts texts = DefaultTexts();
    for (const auto& [field, text] : changes) texts[static_cast<std::size_t>(field)] = text;
    return texts;
}

struct RunRecord {
    // Which observer hooks fired, in order.
    std::vector<std::string> stagesSeen;
    std::vector<double> luminance, gray, normalized, edgeMap, filtered, result;
    std::vector<std::int32_t> counts, density;
    PlateCandidate best{-1, -1, -1}, second{-1, -1, -1};
    std::optional<CandidateWindows> windows;
    // The engine's planes and the host's images after the run, whether it completed or not.
    DoublePlane finalWork, finalGray;
    ColorFrame captureBitmap, resultImage, shownFrame;
    std::vector<std::string> hostCalls;
    RunStage stage = RunStage::Idle;
    std::string errorType, errorMessage;  // empty when the run completed
};

class Recorder : public StageObserver {
  public:
    Recorder(RunRecord& record, bool planes) : r_(record), planes_(planes) {}
    bool wantsPlanes() const override { return planes_; }
    void luminanceDone(const double* work, const double* gray) override {
        r_.stagesSeen.emplace_back("luminance");
        r_.luminance.assign(work, work + PlaneSize);
        r_.gray.assign(gray, gray + PlaneSize);
    }
    void normalizationDone(const double* normalized) override {
        r_.stagesSeen.emplace_back("normalization");
        r_.normalized.assign(normalized, normalized + PlaneSize);
    }
    void edgeMapDone(const double* work) override {
        r_.stagesSeen.emplace_back("edge_map");
        r_.edgeMap.assign(work, work + PlaneSize);
    }
    void chainFilterDone(const double* work) override {
        r_.stagesSeen.emplace_back("chain_filter");
        r_.filtered.assign(work, work + PlaneSize);
    }
    void candidatesDone(const std::int32_t* counts, const std::int32_t* density,
                        const PlateCandidate& best, const PlateCandidate& second) override {
        r_.stagesSeen.emplace_back("candidates");
        r_.counts.assign(counts, counts + GridSize);
        r_.density.assign(density, density + GridSize);
        r_.best = best;
        r_.second = second;
    }
    void resultImageDone(const double* work, const CandidateWindows& windows) override {
        r_.stagesSeen.emplace_back("result_image");
        r_.result.assign(work, work + PlaneSize);
        r_.windows = windows;
    }

  private:
    RunRecord& r_;
    bool planes_;
};

// One run of a fresh engine on `frame` with `texts`; with `planes` false the observer does not
// ask for WorkPlane's intermediate contents.
inline RunRecord RecordRun(Kernels kernels, fast::SimdLevel level, const ColorFrame& frame,
                           const Texts& texts, bool planes = true) {
    RunRecord record;
    MemoryHost host;
    host.source = frame;
    for (std::size_t i = 0; i < texts.size(); ++i) host.setText(AllParameterFields[i], texts[i]);
    LocalizationEngine engine(kernels, level);
    Recorder recorder(record, planes);
    try {
        engine.run(host, &recorder);
    } catch (const std::exception& stop) {
        record.errorType = typeid(stop).name();
        record.errorMessage = stop.what();
    }
    record.stage = engine.stage();
    record.finalWork = engine.WorkPlane();
    record.finalGray = engine.GrayPlane();
    record.captureBitmap = host.captureBitmap;
    record.resultImage = host.resultImage;
    record.shownFrame = host.shownFrame();
    record.hostCalls = host.calls;
    return record;
}

// Empty when both hold the same bytes; otherwise where they first differ.
template <typename T, typename A>
std::string FirstDifference(const std::vector<T, A>& fast, const std::vector<T, A>& reference) {
    if (fast.size() != reference.size())
        return "sizes " + std::to_string(fast.size()) + " and " + std::to_string(reference.size());
    for (std::size_t i = 0; i < fast.size(); ++i) {
        if (std::memcmp(&fast[i], &reference[i], sizeof(T)) != 0) {
            std::ostringstream out;
            out.precision(17);
            out << "element " << i;
            if (fast.size() == PlaneSize)
                out << " (x " << i % FrameWidth << ", y " << i / FrameWidth << ")";
            out << ": fast " << fast[i] << ", reference " << reference[i];
            return out.str();
        }
    }
    return "";
}

inline std::string Describe(const std::optional<CandidateWindows>& w) {
    if (!w) return "none";
    std::ostringstream out;
    for (const PixelWindow& p : {w->first, w->second})
        out << '[' << p.x0 << ' ' << p.y0 << ' ' << p.x1 << ' ' << p.y1 << ']';
    return out.str();
}

// Every recorded item of the fast run equals that of the reference run, bit for bit.
inline void ExpectSameRun(const RunRecord& fast, const RunRecord& reference) {
    EXPECT_EQ(fast.stagesSeen, reference.stagesSeen);
    EXPECT_EQ(fast.stage, reference.stage)
        << StageName(fast.stage) << " vs " << StageName(reference.stage);
    EXPECT_EQ(fast.errorType, reference.errorType);
    EXPECT_EQ(fast.errorMessage, reference.errorMessage);
    EXPECT_EQ(fast.hostCalls, reference.hostCalls);
    EXPECT_EQ(FirstDifference(fast.luminance, reference.luminance), "") << "WorkPlane (luminance)";
    EXPECT_EQ(FirstDifference(fast.gray, reference.gray), "") << "GrayPlane";
    EXPECT_EQ(FirstDifference(fast.normalized, reference.normalized), "") << "NormalizedPlane";
    EXPECT_EQ(FirstDifference(fast.edgeMap, reference.edgeMap), "") << "edge map";
    EXPECT_EQ(FirstDifference(fast.filtered, reference.filtered), "") << "filtered edge map";
    EXPECT_EQ(FirstDifference(fast.counts, reference.counts), "") << "BlockCountGrid";
    EXPECT_EQ(FirstDifference(fast.density, reference.density), "") << "BlockDensityGrid";
    EXPECT_EQ(fast.best, reference.best) << "BestCandidate";
    EXPECT_EQ(fast.second, reference.second) << "SecondCandidate";
    EXPECT_EQ(Describe(fast.windows), Describe(reference.windows));
    EXPECT_EQ(FirstDifference(fast.result, reference.result), "") << "result image in WorkPlane";
    EXPECT_EQ(FirstDifference(fast.finalWork, reference.finalWork), "")
        << "WorkPlane after the run";
    EXPECT_EQ(FirstDifference(fast.finalGray, reference.finalGray), "")
        << "GrayPlane after the run";
    EXPECT_EQ(FirstDifference(fast.captureBitmap, reference.captureBitmap), "") << "CaptureBitmap";
    EXPECT_EQ(FirstDifference(fast.resultImage, reference.resultImage), "") << "Image2";
    EXPECT_EQ(FirstDifference(fast.shownFrame, reference.shownFrame), "") << "Image1";
}

// A record without the hooks that a run may skip for an observer that does not ask for
// WorkPlane's intermediate contents.
inline RunRecord WithoutWorkPlaneStates(RunRecord record) {
    std::erase_if(record.stagesSeen, [](const std::string& stage) {
        return stage == "luminance" || stage == "normalization" || stage == "edge_map" ||
               stage == "chain_filter";
    });
    record.luminance.clear();
    record.gray.clear();
    record.normalized.clear();
    record.edgeMap.clear();
    record.filtered.clear();
    return record;
}

// Runs the reference once and the fast kernels at every level this processor supports, with an
// observer that looks at every plane and with one that does not (the fast run may then keep
// WorkPlane in other forms), and checks each fast run against the reference. Returns the
// reference record for further checks.
inline RunRecord ExpectFastEqualsReference(const ColorFrame& frame, const Texts& texts) {
    const RunRecord reference =
        RecordRun(Kernels::Reference, fast::SimdLevel::Scalar, frame, texts);
    for (fast::SimdLevel level : fast::AllSimdLevels) {
        if (!fast::SimdLevelSupported(level)) continue;
        SCOPED_TRACE(std::string("fast kernels at level ") +
                     std::string(fast::SimdLevelName(level)));
        ExpectSameRun(RecordRun(Kernels::Fast, level, frame, texts), reference);
        SCOPED_TRACE("observer without planes");
        // Whether the hooks of the skipped states fire depends on the path the run took.
        ExpectSameRun(WithoutWorkPlaneStates(RecordRun(Kernels::Fast, level, frame, texts, false)),
                      WithoutWorkPlaneStates(reference));
    }
    return reference;
}

}  // namespace plate::run_comparison
