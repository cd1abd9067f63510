#include "plate/localization_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "plate/errors.h"
#include "plate/luminance.h"
#include "plate/memory_host.h"
#include "scenes.h"

namespace plate {
namespace {

using testing_scenes::Plain;
using testing_scenes::Scene;

constexpr ColorValue Black = MakeColor(0, 0, 0);

// Compares bit patterns, so 0.0 and -0.0 differ and a NaN equals an identical NaN. The size check
// must come first to keep memcmp inside both planes.
bool SameBits(const DoublePlane& a, const DoublePlane& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Computes the expected gray plane outside the engine. The frame must hold at least PlaneSize
// pixels.
DoublePlane LuminanceOf(const ColorFrame& frame) {
    DoublePlane plane(PlaneSize);
    for (std::size_t i = 0; i < PlaneSize; ++i)
        plane[i] = Luminance(RedOf(frame[i]), GreenOf(frame[i]), BlueOf(frame[i]));
    return plane;
}

// Records the candidates and the result image as the run produces them.
struct Recorder : StageObserver {
    // Starts at -1 so that a reported candidate of {0, 0, 0} differs from a callback that never
    // came.
    PlateCandidate best{-1, -1, -1}, second{-1, -1, -1};
    int edgePixels = -1;
    void edgeMapDone(const double* work) override {
        // Counts by exact equality with EdgeValue, over PlaneSize doubles that the caller must
        // provide.
        edgePixels = static_cast<int>(std::count(work, work + PlaneSize, EdgeValue));
    }
    void candidatesDone(const std::int32_t*, const std::int32_t*, const PlateCandidate& b,
                        const PlateCandidate& s) override {
        best = b;
        second = s;
    }
};

TEST(LocalizationRun, CompletesOnASceneAndShowsWhatItComputed) {
    MemoryHost host;
    host.source = Scene();
    LocalizationEngine engine;
    Recorder recorder;
    engine.run(host, &recorder);

    EXPECT_EQ(engine.stage(), RunStage::Completed);
    EXPECT_GT(recorder.edgePixels, 0);
    EXPECT_GT(recorder.best.score, 0);
    EXPECT_EQ(host.captureBitmap, host.source);
    EXPECT_EQ(host.shownFrame(), host.source);
    EXPECT_TRUE(SameBits(engine.GrayPlane(), LuminanceOf(host.source)));
    // Stops the test on a wrong size, since the loop below indexes the image up to PlaneSize.
    ASSERT_EQ(host.resultImage.size(), PlaneSize);
    for (std::size_t i = 0; i < PlaneSize; ++i)
        ASSERT_EQ(host.resultImage[i], DisplayColor(engine.WorkPlane()[i])) << i;
    // Only white and the frame's own colour values remain in WorkPlane.
    for (std::size_t i = 0; i < PlaneSize; ++i)
        ASSERT_TRUE(engine.WorkPlane()[i] == 255.0 || engine.WorkPlane()[i] == host.source[i]) << i;

    EXPECT_FALSE(host.held());
    EXPECT_FALSE(engine.buffers().any());
}

TEST(LocalizationRun, AsksTheHostInTheRunOrderAndConvertsEachTextOnce) {
    MemoryHost host;
    host.source = Scene();
    LocalizationEngine engine;
    engine.run(host);
    const std::vector<std::string> start = {"repaint",    "text Edit10", "text Edit11", "grab",
                                            "text Edit1", "text Edit3",  "text Edit2"};
    ASSERT_GE(host.calls.size(), start.size() + 2);
    EXPECT_TRUE(std::equal(start.begin(), start.end(), host.calls.begin()));
    EXPECT_EQ(host.calls[host.calls.size() - 2], "show");
    EXPECT_EQ(host.calls.back(), "release");
    for (ParameterField field : AllParameterFields)
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(),
                             "text " + std::string(FieldName(field))),
                  1)
            << FieldName(field);
}

TEST(LocalizationRun, RunsOnTheSameFrameAreBitIdenticalEvenAfterAStoppedRun) {
    MemoryHost host;
    host.source = Scene(3);
    LocalizationEngine engine;
    engine.run(host);
    // These are copies, because the later runs write to the same engine's planes.
    const DoublePlane work = engine.WorkPlane(), gray = engine.GrayPlane();
    const ColorFrame result = host.resultImage;

    // Edit4 is needed only after the earlier stages have done their work, so the stopped run
    // leaves changed planes that the next run must not depend on.
    host.setText(ParameterField::Edit4, "abc");
    EXPECT_THROW(engine.run(host), ConversionError);
    host.setText(ParameterField::Edit4, "80");
    engine.run(host);
    EXPECT_TRUE(SameBits(engine.WorkPlane(), work));
    EXPECT_TRUE(SameBits(engine.GrayPlane(), gray));
    EXPECT_EQ(host.resultImage, result);

    // A new engine with the host's default texts must agree too, which shows that the reused
    // engine carried nothing over.
    LocalizationEngine fresh;
    MemoryHost other;
    other.source = host.source;
    fresh.run(other);
    EXPECT_TRUE(SameBits(fresh.WorkPlane(), work));
    EXPECT_EQ(other.resultImage, result);
}

TEST(LocalizationRun, EnginesOnSeparateThreadsDoNotDisturbEachOther) {
    constexpr int Count = 4;
    // Sized up front, so each thread writes its own element without a lock and nothing is
    // reallocated.
    std::vector<DoublePlane> sequential(Count), parallel(Count);
    for (int k = 0; k < Count; ++k) {
        MemoryHost host;
        host.source = Scene(10 + k, 40 + 50 * k, 60 + 40 * k);
        LocalizationEngine engine;
        engine.run(host);
        sequential[k] = engine.WorkPlane();
    }
    std::vector<std::thread> threads;
    // k is captured by value because the loop changes it; parallel is captured by reference and
    // outlives the threads, which are joined below.
    for (int k = 0; k < Count; ++k)
        threads.emplace_back([k, &parallel] {
            MemoryHost host;
            host.source = Scene(10 + k, 40 + 50 * k, 60 + 40 * k);
            LocalizationEngine engine;
            for (int repeat = 0; repeat < 3; ++repeat) engine.run(host);
            parallel[k] = engine.WorkPlane();
        });
    // Joining must precede the comparison, and destroying a thread that is still joinable would
    // terminate the program.
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < Count; ++k) EXPECT_TRUE(SameBits(parallel[k], sequential[k])) << k;
}

TEST(LocalizationRun, UnneededTextsAreNeverConverted) {
    // A black frame has no edge pixel, so the chain limits are never read.
    MemoryHost black;
    black.source = Plain(Black);
    black.setText(ParameterField::Edit2, "abc");
    black.setText(ParameterField::Edit3, "abc");
    LocalizationEngine engine;
    Recorder recorder;
    EXPECT_NO_THROW(engine.run(black, &recorder));
    EXPECT_EQ(recorder.edgePixels, 0);
    EXPECT_EQ(recorder.best, (PlateCandidate{0, 0, 0}));
    EXPECT_EQ(recorder.second, (PlateCandidate{0, 0, 0}));

    // When every edge pixel exceeds ChainMax, ChainMin is never read either.
    MemoryHost scene;
    scene.source = Scene();
    // With a limit of -1 even a chain length of 0 is too long, so the second limit is not
    // consulted and its bad text does no harm.
    scene.setText(ParameterField::Edit3, "-1");
    scene.setText(ParameterField::Edit2, "abc");
    EXPECT_NO_THROW(engine.run(scene, &recorder));
    EXPECT_EQ(recorder.best, (PlateCandidate{0, 0, 0}));
}

// One text that stops the run, with the stage and message expected. List liveAtConversion in
// RunBuffer order, because the test collects the buffers in ascending order and compares the
// vectors directly.
struct StopCase {
    const char* name;
    bool blackFrame;
    ParameterField field;
    const char* text;
    RunStage stage;
    const char* message;
    // The per-run buffers that exist when the failing text is asked for.
    std::vector<RunBuffer> liveAtConversion;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the
// object's raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class RunStopTest : public testing::TestWithParam<StopCase> {};

TEST_P(RunStopTest, StopsWhereTheTextIsFirstNeededAndReleasesEverything) {
    const StopCase& c = GetParam();
    MemoryHost host;
    LocalizationEngine engine;
    // A completed run first, on another frame, so that "unchanged" can be told from "new".
    host.source = Scene(7, 30, 40);
    engine.run(host);
    const ColorFrame oldFrame = host.captureBitmap, oldShown = host.shownFrame(),
                     oldResult = host.resultImage;
    const DoublePlane oldGray = engine.GrayPlane();

    host.source = c.blackFrame ? Plain(Black) : Scene();
    host.setText(c.field, c.text);
    bool held = false;
    std::vector<RunBuffer> live;
    host.onParameterText = [&](ParameterField field) {
        if (field != c.field) return;
        held = host.held();
        for (unsigned b = 0; b <= static_cast<unsigned>(RunBuffer::Candidates); ++b)
            if (engine.buffers().live(static_cast<RunBuffer>(b))) live.push_back(RunBuffer(b));
    };
    try {
        engine.run(host);
        FAIL() << "the run completed";
    } catch (const PlateError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(engine.stage(), c.stage);
    EXPECT_EQ(live, c.liveAtConversion);

    const bool grabbed = c.stage != RunStage::Parameters;
    EXPECT_EQ(held,
              grabbed && c.field != ParameterField::Edit10 && c.field != ParameterField::Edit11);
    EXPECT_FALSE(host.held());
    EXPECT_FALSE(engine.buffers().any());
    EXPECT_EQ(host.captureBitmap, grabbed ? host.source : oldFrame);
    EXPECT_TRUE(SameBits(engine.GrayPlane(), grabbed ? LuminanceOf(host.source) : oldGray));
    // Neither image changes unless the run completes.
    EXPECT_EQ(host.shownFrame(), oldShown);
    EXPECT_EQ(host.resultImage, oldResult);
    if (c.stage == RunStage::ResultImage) {
        EXPECT_TRUE(std::all_of(engine.WorkPlane().begin(), engine.WorkPlane().end(),
                                [](double v) { return v == 255.0; }));
    }
}

using enum RunBuffer;
INSTANTIATE_TEST_SUITE_P(LazyConversion, RunStopTest,
                         testing::Values(StopCase{"Edit10",
                                                  false,
                                                  ParameterField::Edit10,
                                                  "abc",
                                                  RunStage::Parameters,
                                                  "'abc' is not a valid floating point value",
                                                  {}},
                                         StopCase{"Edit11",
                                                  false,
                                                  ParameterField::Edit11,
                                                  "",
                                                  RunStage::Parameters,
                                                  "'' is not a valid floating point value",
                                                  {}},
                                         StopCase{"Edit10Overflow",
                                                  false,
                                                  ParameterField::Edit10,
                                                  "1e400",
                                                  RunStage::Parameters,
                                                  "Floating point overflow",
                                                  {}},
                                         StopCase{"Edit1",
                                                  false,
                                                  ParameterField::Edit1,
                                                  "",
                                                  RunStage::EdgeMap,
                                                  "'' is not a valid floating point value",
                                                  {NormalizedPlane}},
                                         StopCase{"Edit1Overflow",
                                                  false,
                                                  ParameterField::Edit1,
                                                  "1e4930",
                                                  RunStage::EdgeMap,
                                                  "Floating point overflow",
                                                  {NormalizedPlane}},
                                         StopCase{"Edit3",
                                                  false,
                                                  ParameterField::Edit3,
                                                  "abc",
                                                  RunStage::ChainFilter,
                                                  "'abc' is not a valid integer value",
                                                  {ForwardChainPlane, BackwardChainPlane}},
                                         StopCase{"Edit2TrailingSpace",
                                                  false,
                                                  ParameterField::Edit2,
                                                  "10 ",
                                                  RunStage::ChainFilter,
                                                  "'10 ' is not a valid integer value",
                                                  {ForwardChainPlane, BackwardChainPlane}},
                                         StopCase{"Edit4",
                                                  false,
                                                  ParameterField::Edit4,
                                                  "abc",
                                                  RunStage::Candidates,
                                                  "'abc' is not a valid integer value",
                                                  {BlockCountGrid, BlockDensityGrid, Candidates}},
                                         StopCase{"Edit4BlackFrame",
                                                  true,
                                                  ParameterField::Edit4,
                                                  "abc",
                                                  RunStage::ResultImage,
                                                  "'abc' is not a valid integer value",
                                                  {BlockCountGrid, BlockDensityGrid, Candidates}},
                                         StopCase{"Edit5BlackFrame",
                                                  true,
                                                  ParameterField::Edit5,
                                                  "x",
                                                  RunStage::ResultImage,
                                                  "'x' is not a valid integer value",
                                                  {BlockCountGrid, BlockDensityGrid, Candidates}}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LocalizationRun, AFailingGrabReleasesTheBuffersAndLeavesTheFrame) {
    struct FailingGrab : MemoryHost {
        void grab() override { throw PlateError("Canvas does not allow drawing"); }
    } host;
    LocalizationEngine engine;
    try {
        engine.run(host);
        FAIL();
    } catch (const PlateError& e) {
        EXPECT_STREQ(e.what(), "Canvas does not allow drawing");
    }
    EXPECT_EQ(engine.stage(), RunStage::Grab);
    EXPECT_FALSE(engine.buffers().any());
    // The grab never succeeded, so the run must not release a frame it does not hold.
    EXPECT_EQ(host.releases, 0);
}

}  // namespace
}  // namespace plate
