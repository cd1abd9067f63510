/*
 * Checks how edge pixels are linked into chains and how the filter then drops chains of the wrong
 * length. An edge map goes through ComputeChainPlanes, which gives each edge pixel a forward and a
 * backward value; their sum is the chain length that FilterChains compares with a minimum and a
 * maximum while it edits the map in place. The planes must be computed before filtering, from the
 * unfiltered map. The early tests compare hand-worked values on small patterns, the middle ones
 * probe the limits and the moment their texts are converted, and the last one runs the whole
 * engine with an observer.
 */
#include "plate/chain_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "plane_builders.h"
#include "plate/errors.h"
#include "plate/localization_run.h"
#include "plate/memory_host.h"

namespace plate {
namespace {

using namespace test_planes;

// Both planes start zero-filled at full frame size, so the zeros expected at border and non-edge
// pixels hold whether the computation writes them or leaves them alone.
struct ChainPlanes {
    IntPlane forward = IntPlane(PlaneSize, 0);
    IntPlane backward = IntPlane(PlaneSize, 0);
};

ChainPlanes ChainsOf(const DoublePlane& map) {
    ChainPlanes planes;
    ComputeChainPlanes(map.data(), planes.forward.data(), planes.backward.data());
    return planes;
}

// Runs the filter with fixed limits on a copy of the map and returns the edges that remain.
Pixels Survivors(const DoublePlane& map, const std::string& minText, const std::string& maxText) {
    DoublePlane work = map;
    // The lengths are fixed here, before any pixel is removed. FilterChains gets the planes as
    // read-only data, so removing one pixel of a chain cannot shorten the chain seen by the next.
    const ChainPlanes planes = ChainsOf(work);
    ConversionLog log;
    LazyInt ChainMin = log.parameter(ParameterField::Edit2, minText);
    LazyInt ChainMax = log.parameter(ParameterField::Edit3, maxText);
    FilterChains(work.data(), planes.forward.data(), planes.backward.data(), ChainMin, ChainMax);
    return EdgesOf(work);
}

// ---------------------------------------------------------------------------------------------
// The chain values of small patterns, each alone in an edge-free map.

struct Expected {
    // L is written out by hand next to F and B although it is their sum, because the filter test
    // picks its expected survivors by L alone.
    Pixel p;
    int F, B, L;
};

struct PatternCase {
    const char* name;
    std::vector<Expected> pixels;  // every edge pixel of the pattern
};

// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

// F rising from 1 and B falling to 1 along a straight run of n pixels.
std::vector<Expected> StraightRun(Pixel start, int dx, int dy, int n) {
    // The two values always add up to n + 1: for n = 5, F is 1, 2, 3, 4, 5 and B is 5, 4, 3, 2, 1,
    // so L is 6 at each pixel.
    std::vector<Expected> run;
    for (int i = 0; i < n; ++i)
        run.push_back({{start.x + i * dx, start.y + i * dy}, i + 1, n - i, n + 1});
    return run;
}

// Joins the lists without renumbering, so each part keeps its own count from 1. That is what a
// pattern of separate chains needs, such as two runs with an unbridged gap.
std::vector<Expected> Concat(std::initializer_list<std::vector<Expected>> parts) {
    std::vector<Expected> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The run (90, 100) ... (100, 100), then (102, 100), plus (103, 99): the forward pass of
// (102, 100) follows its direct edge (103, 99) and does not bridge back, while the backward pass
// of (100, 100) finds no direct edge and bridges forward to (102, 100).
std::vector<Expected> RunWithTail() {
    // (102, 100) has B = 1, so bridging gives (100, 100) B = 2, and the count grows to 12 at (90,
    // 100). F is not extended the other way, so the run has L 13 while the two tail pixels have L
    // 3: linked pixels need not share a length.
    std::vector<Expected> all;
    for (int i = 0; i <= 10; ++i) all.push_back({{90 + i, 100}, i + 1, 12 - i, 13});
    all.push_back({{102, 100}, 2, 1, 3});
    all.push_back({{103, 99}, 1, 2, 3});
    return all;
}

// A pixel's value is one more than the highest among the direct neighbours its pass has already
// visited; a gap step counts only when there is none. In TShape, (102, 101) sees F 2, 3 and 4
// above it and gets 5. Going backward, (104, 100) has no direct neighbour, bridges to (102, 101)
// with B = 3 and gets 4. Pixels in the two outermost rows and columns on each side keep 0 even
// when they are edges, so a run entering from the left counts from 1 at column 2.
const PatternCase PatternCases[] = {
    {"IsolatedPixel", {{{100, 100}, 1, 1, 2}}},
    {"HorizontalRun", StraightRun({100, 100}, 1, 0, 5)},
    {"VerticalRun", StraightRun({100, 100}, 0, 1, 5)},
    {"DiagonalDownRight", StraightRun({100, 100}, 1, 1, 5)},
    {"DiagonalDownLeft", StraightRun({100, 100}, -1, 1, 5)},
    {"TwoByTwoBlock",
     {{{100, 100}, 1, 4, 5}, {{101, 100}, 2, 3, 5}, {{100, 101}, 3, 2, 5}, {{101, 101}, 4, 1, 5}}},
    {"OnePixelGapBridged",
     {{{100, 100}, 1, 4, 5}, {{101, 100}, 2, 3, 5}, {{103, 100}, 3, 2, 5}, {{104, 100}, 4, 1, 5}}},
    {"TwoPixelGapNotBridged",
     Concat({StraightRun({100, 100}, 1, 0, 2), StraightRun({104, 100}, 1, 0, 2)})},
    {"KnightStepRightDown", {{{100, 100}, 1, 2, 3}, {{102, 101}, 2, 1, 3}}},
    {"KnightStepLeftDown", {{{100, 100}, 1, 2, 3}, {{98, 101}, 2, 1, 3}}},
    {"KnightStepDownRight", {{{100, 100}, 1, 2, 3}, {{101, 102}, 2, 1, 3}}},
    {"KnightStepDownLeft", {{{100, 100}, 1, 2, 3}, {{99, 102}, 2, 1, 3}}},
    {"OneEmptyRowBridged", {{{100, 100}, 1, 2, 3}, {{100, 102}, 2, 1, 3}}},
    {"CornerStepRightNotBridged", {{{100, 100}, 1, 1, 2}, {{102, 102}, 1, 1, 2}}},
    {"CornerStepLeftNotBridged", {{{100, 100}, 1, 1, 2}, {{98, 102}, 1, 1, 2}}},
    {"RunWithTailBridgesOnlyBackwards", RunWithTail()},
    {"TShape",
     {{{100, 100}, 1, 8, 9},
      {{101, 100}, 2, 7, 9},
      {{102, 100}, 3, 6, 9},
      {{103, 100}, 4, 5, 9},
      {{104, 100}, 5, 4, 9},
      {{102, 101}, 5, 3, 8},
      {{102, 102}, 6, 2, 8},
      {{102, 103}, 7, 1, 8}}},
    {"RunFromLeftImageEdge",
     Concat({{{{0, 100}, 0, 0, 0}, {{1, 100}, 0, 0, 0}}, StraightRun({2, 100}, 1, 0, 8)})},
    {"RunToRightImageEdge",
     Concat({StraightRun({378, 50}, 1, 0, 4), {{{382, 50}, 0, 0, 0}, {{383, 50}, 0, 0, 0}}})},
    {"RunInRowOne",
     {{{100, 1}, 0, 0, 0},
      {{101, 1}, 0, 0, 0},
      {{102, 1}, 0, 0, 0},
      {{103, 1}, 0, 0, 0},
      {{104, 1}, 0, 0, 0}}},
    {"RunInRowTwo", StraightRun({100, 2}, 1, 0, 5)},
    {"RunInRowTwoHundredEightyFive", StraightRun({100, 285}, 1, 0, 5)},
    {"RunInRowTwoHundredEightySix",
     {{{100, 286}, 0, 0, 0},
      {{101, 286}, 0, 0, 0},
      {{102, 286}, 0, 0, 0},
      {{103, 286}, 0, 0, 0},
      {{104, 286}, 0, 0, 0}}},
};

// Drops the expected values so that the map is drawn from the same table the results are compared
// with; a pixel left out of the table would be missing from the map too.
Pixels PatternPixels(const PatternCase& c) {
    Pixels pixels;
    for (const Expected& e : c.pixels) pixels.push_back(e.p);
    return pixels;
}

// Both tests below run over the whole pattern table, so a new pattern needs values that are right
// for the planes and for the default filter range.
class ChainPatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(ChainPatternTest, ForwardBackwardAndChainLength) {
    const PatternCase& c = GetParam();
    const DoublePlane map = EdgeMap(PatternPixels(c));
    const ChainPlanes planes = ChainsOf(map);
    for (const Expected& e : c.pixels) {
        const std::size_t i = PixelIndex(e.p.x, e.p.y);
        EXPECT_EQ(planes.forward[i], e.F) << "F at " << e.p;
        EXPECT_EQ(planes.backward[i], e.B) << "B at " << e.p;
        EXPECT_EQ(planes.forward[i] + planes.backward[i], e.L) << "L at " << e.p;
    }
    // Nothing but an edge pixel ever gets a chain value.
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            if (map[PixelIndex(x, y)] != EdgeValue) {
                // ASSERT ends the test at the first stray value; the sweep covers 384 x 288
                // pixels, and a general fault would otherwise print a message for each.
                ASSERT_EQ(planes.forward[PixelIndex(x, y)], 0) << Pixel{x, y};
                ASSERT_EQ(planes.backward[PixelIndex(x, y)], 0) << Pixel{x, y};
            }
}

TEST_P(ChainPatternTest, DefaultRangeKeepsOnlyChainLengthsTenToFiftySix) {
    const PatternCase& c = GetParam();
    Pixels kept;
    // The survivors come from the table's L, not from the computed planes. Only RunWithTail keeps
    // anything here: its eleven pixels with L 13 stay and its tail with L 3 goes, while the
    // longest chains of TShape, at L 9, fall one short.
    for (const Expected& e : c.pixels)
        if (e.L >= 10 && e.L <= 56) kept.push_back(e.p);
    // The expected pixels also pass through EdgeMap and EdgesOf, so both sides are listed in the
    // same order whatever the order of the table.
    EXPECT_EQ(Survivors(EdgeMap(PatternPixels(c)), "10", "56"), EdgesOf(EdgeMap(kept)));
}

INSTANTIATE_TEST_SUITE_P(Patterns, ChainPatternTest, testing::ValuesIn(PatternCases),
                         [](const testing::TestParamInfo<PatternCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and use only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Only exactly 0.0 is an edge: other values neither join a chain nor get changed by the filter.
TEST(ChainFilter, OnlyExactZeroIsAnEdge) {
    DoublePlane map = EdgeMap({{100, 100}, {102, 100}, {104, 100}});
    // The two odd values sit exactly in the gaps between the edge pixels. If either counted as an
    // edge, the pixels would join directly and F would run 1 to 5 instead of 1, 0, 2, 0, 3.
    map[PixelIndex(101, 100)] = 1.0;
    map[PixelIndex(103, 100)] = 0.5;
    const ChainPlanes planes = ChainsOf(map);
    const int F[] = {1, 0, 2, 0, 3}, B[] = {3, 0, 2, 0, 1};  // bridged by gap steps
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(planes.forward[PixelIndex(100 + i, 100)], F[i]) << i;
        EXPECT_EQ(planes.backward[PixelIndex(100 + i, 100)], B[i]) << i;
    }
    DoublePlane work = map;
    ConversionLog log;
    LazyInt ChainMin = log.parameter(ParameterField::Edit2, "0");
    LazyInt ChainMax = log.parameter(ParameterField::Edit3, "3");
    FilterChains(work.data(), planes.forward.data(), planes.backward.data(), ChainMin, ChainMax);
    DoublePlane expected = map;  // L 4 > 3 at the three edge pixels
    for (int x : {100, 102, 104}) expected[PixelIndex(x, 100)] = NoEdgeValue;
    // Compares the whole plane, not just its edges, so overwriting the 1.0 or the 0.5 would show
    // up as well.
    EXPECT_EQ(work, expected);
}

// ---------------------------------------------------------------------------------------------
// Straight runs at the limits of the default range: n pixels have ChainLength n + 1.

struct Direction {
    // The starts keep even the longest run, 56 pixels, clear of the border where chain values are
    // 0: columns 100 to 155 or 200 down to 145, and rows up to 155.
    const char* name;
    Pixel start;
    int dx, dy;
};

class StraightRunLengthTest : public testing::TestWithParam<std::tuple<Direction, int /*pixels*/>> {
};

TEST_P(StraightRunLengthTest, SurvivesFromNineToFiftyFivePixels) {
    const auto& [direction, n] = GetParam();
    const Pixels run = Line(direction.start, direction.dx, direction.dy, n);
    const DoublePlane map = EdgeMap(run);
    const ChainPlanes planes = ChainsOf(map);
    for (const Pixel& p : run)
        ASSERT_EQ(planes.forward[PixelIndex(p.x, p.y)] + planes.backward[PixelIndex(p.x, p.y)],
                  n + 1)
            << p;
    const bool survives = n >= 9 && n <= 55;
    // All pixels of a straight run share one length, so the run stays whole or disappears, and
    // comparing the count is enough.
    EXPECT_EQ(Survivors(map, "10", "56").size(), survives ? run.size() : 0u);
}

// The lengths straddle both limits: 8 and 56 pixels give L 9 and 57, just outside 10 to 56, while
// 9 and 55 give L 10 and 56, just inside.
INSTANTIATE_TEST_SUITE_P(DefaultRange, StraightRunLengthTest,
                         testing::Combine(testing::Values(Direction{"Horizontal", {100, 100}, 1, 0},
                                                          Direction{"Vertical", {100, 100}, 0, 1},
                                                          Direction{"DownRight", {100, 100}, 1, 1},
                                                          Direction{"DownLeft", {200, 100}, -1, 1}),
                                          testing::Values(8, 9, 55, 56)),
                         [](const testing::TestParamInfo<std::tuple<Direction, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------------------------
// Limits other than the default: no range check, so odd limits do what the comparison says.

struct RangeCase {
    const char* name;
    const char* minText;
    const char* maxText;
    bool keepsBorder;     // L 0: the whole of rows 0 and 287, (0, 150) and (383, 150)
    bool keepsIsolated;   // L 2: (200, 150)
    bool keepsRunOfNine;  // L 10: (100, 50) ... (108, 50)
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class ChainRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(ChainRangeTest, KeepsExactlyTheLengthsWithinTheLimits) {
    const RangeCase& c = GetParam();
    // The three groups lie too far apart to link, so one map holds lengths 0, 2 and 10 at once and
    // each limit pair sorts them independently.
    const Pixels border = Join(
        {Line({0, 0}, 1, 0, FrameWidth), Line({0, 287}, 1, 0, FrameWidth), {{0, 150}, {383, 150}}});
    const Pixels isolated = {{200, 150}};
    const Pixels runOfNine = Line({100, 50}, 1, 0, 9);
    Pixels expected;
    if (c.keepsBorder) expected = Join({expected, border});
    if (c.keepsIsolated) expected = Join({expected, isolated});
    if (c.keepsRunOfNine) expected = Join({expected, runOfNine});
    const DoublePlane map = EdgeMap(Join({border, isolated, runOfNine}));
    EXPECT_EQ(Survivors(map, c.minText, c.maxText), EdgesOf(EdgeMap(expected)));
}

// Both limits are inclusive: 10 to 10 keeps the run of nine, while a minimum of 11 or a maximum of
// 9 drops it. With 57 to 56 no length can satisfy both comparisons, so nothing remains.
INSTANTIATE_TEST_SUITE_P(
    Limits, ChainRangeTest,
    testing::Values(RangeCase{"Default", "10", "56", false, false, true},
                    RangeCase{"MinZeroKeepsBorder", "0", "56", true, true, true},
                    RangeCase{"NegativeMinZeroMax", "-5", "0", true, false, false},
                    RangeCase{"MinAboveMaxRemovesAll", "57", "56", false, false, false},
                    RangeCase{"MinEqualsMaxEqualsLength", "10", "10", false, false, true},
                    RangeCase{"MinOneAboveLength", "11", "56", false, false, false},
                    RangeCase{"MaxOneBelowLength", "10", "9", false, false, false},
                    RangeCase{"OnlyLengthTwo", "2", "2", false, true, false},
                    RangeCase{"WholeIntegerRange", "-2147483648", "2147483647", true, true, true},
                    RangeCase{"NegativeMaxRemovesAll", "-2147483648", "-1", false, false, false}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// When the limits are converted: ChainMax at the first edge pixel, ChainMin at the first edge
// pixel not above ChainMax; a text that no pixel needs is never read.

struct LazyCase {
    const char* name;
    Pixels edges;
    const char* minText;
    const char* maxText;
    // Listed in the order of conversion, so Edit3, the maximum, comes before Edit2, the minimum.
    std::vector<std::string> converted;
    std::optional<std::string> message;  // the error that stops the filter, if any
    Pixels edgesAfter;                   // the map when the filter ends or stops
};

void PrintTo(const LazyCase& c, std::ostream* os) { *os << c.name; }

class ChainLimitConversionTest : public testing::TestWithParam<LazyCase> {};

TEST_P(ChainLimitConversionTest, ConvertsEachLimitWhenFirstNeeded) {
    const LazyCase& c = GetParam();
    DoublePlane work = EdgeMap(c.edges);
    const ChainPlanes planes = ChainsOf(work);
    ConversionLog log;
    LazyInt ChainMin = log.parameter(ParameterField::Edit2, c.minText);
    LazyInt ChainMax = log.parameter(ParameterField::Edit3, c.maxText);
    std::optional<std::string> message;
    // Only ConversionError is expected here; any other exception escapes and fails the test.
    try {
        FilterChains(work.data(), planes.forward.data(), planes.backward.data(), ChainMin,
                     ChainMax);
    } catch (const ConversionError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(log.converted(), c.converted);
    // Checked after an error too: the filter works in place and does not roll back, so pixels
    // removed before the failing conversion stay removed.
    EXPECT_EQ(EdgesOf(work), EdgesOf(EdgeMap(c.edgesAfter)));
}

// The rows set the order in which the filter meets the shapes. The isolated pixel used with them
// lies in row 100, after the first long run and before the second.
const Pixels LongRunRow50 = Line({100, 50}, 1, 0, 60);    // L 61
const Pixels LongRunRow150 = Line({100, 150}, 1, 0, 60);  // L 61
const Pixels RunOfNine = Line({100, 200}, 1, 0, 9);       // L 10

// In EachLimitConvertedOnce the long runs go because 61 is above 56, the isolated pixel with L 2
// is the first to need the minimum and goes, the run of nine stays with L 10, and the border pixel
// goes with L 0.
INSTANTIATE_TEST_SUITE_P(
    Lazy, ChainLimitConversionTest,
    testing::Values(LazyCase{"NoEdgePixelReadsNeither", {}, "abc", "abc", {}, std::nullopt, {}},
                    LazyCase{"EveryPixelAboveMaxNeverReadsMin",
                             Join({LongRunRow50, {{200, 100}}}),
                             "abc",
                             "1",
                             {"Edit3"},
                             std::nullopt,
                             {}},
                    LazyCase{"BorderPixelsAboveNegativeMax",
                             {{0, 0}, {383, 287}},
                             "abc",
                             "-1",
                             {"Edit3"},
                             std::nullopt,
                             {}},
                    LazyCase{"MaxReadAtTheFirstEdgePixelEvenOnTheBorder",
                             {{0, 0}, {200, 100}},
                             "10",
                             "abc",
                             {"Edit3"},
                             "'abc' is not a valid integer value",
                             {{0, 0}, {200, 100}}},
                    // The run in row 50 exceeds ChainMax and is removed before the isolated pixel
                    // needs ChainMin; what comes after that pixel is untouched.
                    LazyCase{"MinReadAtTheFirstPixelNotAboveMax",
                             Join({LongRunRow50, {{200, 100}}, LongRunRow150}),
                             "abc",
                             "56",
                             {"Edit3", "Edit2"},
                             "'abc' is not a valid integer value",
                             Join({{{200, 100}}, LongRunRow150})},
                    LazyCase{
                        "EachLimitConvertedOnce",
                        Join({LongRunRow50, {{200, 100}}, LongRunRow150, RunOfNine, {{0, 287}}}),
                        "10",
                        "56",
                        {"Edit3", "Edit2"},
                        std::nullopt,
                        RunOfNine}),
    [](const testing::TestParamInfo<LazyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// In a run: the edge pixels that the edge map puts along row 0 lie on the border, so ChainLength
// 0 decides their fate. A white frame gives such edge pixels.

struct RowZeroRecorder : StageObserver {
    // The start value -1 can never be a count, so a stage that is not reported fails the test
    // instead of passing for a row without edges.
    int edgeMapRowZero = -1, filteredRowZero = -1;
    // The first FrameWidth values of the plane are row 0, and the comparison is exact, as in the
    // filter.
    static int RowZeroEdges(const double* work) {
        return static_cast<int>(std::count(work, work + FrameWidth, EdgeValue));
    }
    // The edges are counted during the callback and the pointer is not kept, so this number
    // describes the map before the filter runs.
    void edgeMapDone(const double* work) override { edgeMapRowZero = RowZeroEdges(work); }
    void chainFilterDone(const double* work) override { filteredRowZero = RowZeroEdges(work); }
};

TEST(ChainFilterInARun, BorderEdgesOfTheEdgeMapFollowTheLimitsOfTheFields) {
    const struct {
        const char* minText;
        const char* maxText;
        bool keepsRowZero;
    } cases[] = {{"10", "56", false}, {"0", "56", true}, {"-3", "0", true}, {"1", "56", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minText) + " to " + c.maxText);
        MemoryHost host;
        host.source = ColorFrame(PlaneSize, White);
        host.setText(ParameterField::Edit2, c.minText);
        host.setText(ParameterField::Edit3, c.maxText);
        // Host, engine and recorder are new for each pair of limits, so nothing carries over from
        // the previous run.
        LocalizationEngine engine;
        RowZeroRecorder recorder;
        engine.run(host, &recorder);
        // Without this check a map with no row-0 edges would pass all four cases, since 0 would
        // equal 0 whether the row is kept or not.
        ASSERT_GT(recorder.edgeMapRowZero, 0) << "the white frame should give row-0 edges";
        // The row is kept or lost as a whole because its pixels all have length 0: 0 to 56 and -3
        // to 0 include it, while a minimum of 1 already shuts it out.
        EXPECT_EQ(recorder.filteredRowZero, c.keepsRowZero ? recorder.edgeMapRowZero : 0);
    }
}

}  // namespace
}  // namespace plate
