#include "plate/candidates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plane_builders.h"
#include "plate/errors.h"

namespace plate {
namespace {

using namespace test_planes;

BlockGrid CountsOf(const DoublePlane& map) {
    BlockGrid counts(GridSize, -1);
    CountEdgeBlocks(map.data(), counts.data());
    return counts;
}

BlockGrid Smoothed(const BlockGrid& counts) {
    BlockGrid density(GridSize, -1);
    SmoothBlockCounts(counts.data(), density.data());
    return density;
}

// ---------------------------------------------------------------------------------------------
// Counting: the number of pixels of each 8 x 8 block that are exactly 0.0.

struct Valued {
    Pixel p;
    double value;
};

struct CountCase {
    const char* name;
    double background;
    std::vector<Valued> pixels;
    std::vector<Cell> expected;  // every other cell holds expectedElsewhere
    std::int32_t expectedElsewhere;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class BlockCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(BlockCountTest, CountsTheZerosOfEachBlock) {
    const CountCase& c = GetParam();
    DoublePlane map(PlaneSize, c.background);
    for (const Valued& v : c.pixels) map[PixelIndex(v.p.x, v.p.y)] = v.value;
    BlockGrid expected(GridSize, c.expectedElsewhere);
    for (const Cell& cell : c.expected) expected[BlockIndex(cell.c, cell.r)] = cell.value;
    EXPECT_EQ(CountsOf(map), expected);
}

std::vector<Valued> Edges(const Pixels& pixels) {
    std::vector<Valued> valued;
    for (const Pixel& p : pixels) valued.push_back({p, EdgeValue});
    return valued;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockCountTest,
    testing::Values(
        CountCase{"NoEdge", NoEdgeValue, {}, {}, 0}, CountCase{"AllEdges", EdgeValue, {}, {}, 64},
        CountCase{"FullBlock", NoEdgeValue, Edges(FullBlock(10, 10)), {{10, 10, 64}}, 0},
        // The first and last pixel of block (5, 7), and the pixels just past it on each side.
        CountCase{"BlockBounds",
                  NoEdgeValue,
                  Edges({{40, 56}, {47, 63}, {48, 56}, {40, 64}, {39, 56}, {40, 55}}),
                  {{5, 7, 2}, {6, 7, 1}, {5, 8, 1}, {4, 7, 1}, {5, 6, 1}},
                  0},
        CountCase{"FrameCorners",
                  NoEdgeValue,
                  Edges({{0, 0}, {383, 0}, {0, 287}, {383, 287}}),
                  {{0, 0, 1}, {47, 0, 1}, {0, 35, 1}, {47, 35, 1}},
                  0},
        // Only the value 0.0 counts: anything near it, or any other gray level, does not.
        CountCase{"OnlyExactZero",
                  NoEdgeValue,
                  {{{100, 100}, 1e-300}, {{101, 100}, 1.0}, {{102, 100}, -1.0}, {{103, 100}, 0.0}},
                  {{12, 12, 1}},
                  0},
        CountCase{"NonEdgesInAnEdgeBlock",
                  EdgeValue,
                  {{{0, 0}, NoEdgeValue}, {{7, 7}, 0.5}, {{383, 287}, NoEdgeValue}},
                  {{0, 0, 62}, {47, 35, 63}},
                  64}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Smoothing: the truncated mean over block rows r - 1 ... r + 1 and block columns c - 4 ... c + 4,
// taking only the cells that lie inside the grid.

TEST(BlockSmoothing, UniformCountsKeepTheirValueUpToTheGridEdge) {
    // Padding or wrapping at the edges would change the mean there; dividing by the number of
    // cells actually taken keeps it.
    for (std::int32_t count : {1, 37, 64}) {
        const BlockGrid density = Smoothed(BlockGrid(GridSize, count));
        EXPECT_EQ(density, BlockGrid(GridSize, count)) << count;
    }
}

struct SmoothCase {
    const char* name;
    Cell block;                                   // the one block with a count of 64
    Cell origin;                                  // the top-left cell of the expected non-zero area
    std::vector<std::vector<std::int32_t>> area;  // the density from origin on, 0 elsewhere
};

void PrintTo(const SmoothCase& c, std::ostream* os) { *os << c.name; }

class BlockSmoothingTest : public testing::TestWithParam<SmoothCase> {};

TEST_P(BlockSmoothingTest, OneFullBlockSpreadsAs64OverTheCellsTaken) {
    const SmoothCase& c = GetParam();
    BlockGrid expected(GridSize, 0);
    for (std::size_t dr = 0; dr < c.area.size(); ++dr)
        for (std::size_t dc = 0; dc < c.area[dr].size(); ++dc)
            expected[BlockIndex(c.origin.c + int(dc), c.origin.r + int(dr))] = c.area[dr][dc];
    EXPECT_EQ(Smoothed(GridWith({{c.block.c, c.block.r, 64}})), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Neighbourhoods, BlockSmoothingTest,
    testing::Values(
        // 64 / 27 everywhere in the 9 x 3 neighbourhood.
        SmoothCase{"Interior",
                   {10, 10},
                   {6, 9},
                   {{2, 2, 2, 2, 2, 2, 2, 2, 2},
                    {2, 2, 2, 2, 2, 2, 2, 2, 2},
                    {2, 2, 2, 2, 2, 2, 2, 2, 2}}},
        // 10, 12, 14, 16, 18 cells in row 0 and 15, 18, 21, 24, 27 in row 1.
        SmoothCase{"TopLeftCorner", {0, 0}, {0, 0}, {{6, 5, 4, 4, 3}, {4, 3, 3, 2, 2}}},
        SmoothCase{"BottomRightCorner", {47, 35}, {43, 34}, {{2, 2, 3, 3, 4}, {3, 4, 4, 5, 6}}},
        // 15, 18, 21, 24 cells in block columns 0 ... 3, 27 from column 4 on.
        SmoothCase{"NearTheLeftSide",
                   {2, 10},
                   {0, 9},
                   {{4, 3, 3, 2, 2, 2, 2}, {4, 3, 3, 2, 2, 2, 2}, {4, 3, 3, 2, 2, 2, 2}}},
        // 18 cells in row 0 away from the sides, 27 in row 1.
        SmoothCase{"TopRow",
                   {20, 0},
                   {16, 0},
                   {{3, 3, 3, 3, 3, 3, 3, 3, 3}, {2, 2, 2, 2, 2, 2, 2, 2, 2}}}),
    [](const testing::TestParamInfo<SmoothCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// BestCandidate: the first block, in row-major order over block columns 2 ... 47, of the highest
// non-zero density.

struct BestCase {
    const char* name;
    std::vector<Cell> density;
    PlateCandidate best;
};

void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }

class BestCandidateTest : public testing::TestWithParam<BestCase> {};

TEST_P(BestCandidateTest, FirstBlockOfTheHighestValue) {
    const BestCase& c = GetParam();
    EXPECT_EQ(Fields(ChooseBestCandidate(GridWith(c.density).data())), Fields(c.best));
}

INSTANTIATE_TEST_SUITE_P(
    Scan, BestCandidateTest,
    testing::Values(BestCase{"AllZero", {}, {0, 0, 0}},
                    BestCase{"ColumnsZeroAndOneNotScanned", {{0, 5, 9}, {1, 7, 9}}, {0, 0, 0}},
                    BestCase{"ColumnTwoScanned", {{1, 0, 9}, {2, 0, 1}}, {1, 2, 0}},
                    BestCase{"HigherInColumnZeroIgnored", {{0, 0, 64}, {5, 5, 3}}, {3, 5, 5}},
                    BestCase{"TieKeepsTheEarlierRow", {{10, 5, 5}, {30, 4, 5}}, {5, 30, 4}},
                    BestCase{"TieKeepsTheEarlierColumn", {{20, 7, 5}, {10, 7, 5}}, {5, 10, 7}},
                    BestCase{"StrictlyHigherLaterWins", {{10, 3, 5}, {40, 30, 6}}, {6, 40, 30}},
                    BestCase{"LastBlock", {{47, 35, 1}}, {1, 47, 35}}),
    [](const testing::TestParamInfo<BestCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// SecondCandidate and the exclusion box: one non-zero block (the probe) and a given
// BestCandidate. The box spans PlateWidth / 8 block columns and PlateHeight / 8 block rows on
// each side of BestCandidate; PlateHeight is converted only when the column tests both fail.

struct BoxCase {
    const char* name;
    const char* widthText;
    const char* heightText;
    PlateCandidate best;
    int probeC, probeR;
    bool qualifies;
    std::vector<std::string> converted;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class ExclusionBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(ExclusionBoxTest, ProbeBecomesSecondOnlyOutsideTheBox) {
    const BoxCase& c = GetParam();
    const BlockGrid density = GridWith({{c.probeC, c.probeR, 3}});
    ConversionLog log;
    LazyInt PlateWidth = log.parameter(ParameterField::Edit4, c.widthText);
    LazyInt PlateHeight = log.parameter(ParameterField::Edit5, c.heightText);
    const PlateCandidate second =
        ChooseSecondCandidate(density.data(), c.best, PlateWidth, PlateHeight);
    EXPECT_EQ(Fields(second),
              Fields(c.qualifies ? PlateCandidate{3, c.probeC, c.probeR} : PlateCandidate{}));
    EXPECT_EQ(log.converted(), c.converted);
}

const PlateCandidate BestAt24x20{5, 24, 20};
const PlateCandidate BestAt5x1{5, 5, 1};
const std::vector<std::string> WidthOnly{"Edit4"};
const std::vector<std::string> WidthThenHeight{"Edit4", "Edit5"};

INSTANTIATE_TEST_SUITE_P(
    Box, ExclusionBoxTest,
    testing::Values(
        // Default 80 x 20: w 10, h 2; the box is block columns 14 ... 34, rows 18 ... 22.
        BoxCase{"LeftOfBox", "80", "20", BestAt24x20, 13, 20, true, WidthOnly},
        BoxCase{"RightOfBox", "80", "20", BestAt24x20, 35, 20, true, WidthOnly},
        BoxCase{"AboveBox", "80", "20", BestAt24x20, 24, 17, true, WidthThenHeight},
        BoxCase{"BelowBox", "80", "20", BestAt24x20, 24, 23, true, WidthThenHeight},
        BoxCase{"TopLeftCornerOfBox", "80", "20", BestAt24x20, 14, 18, false, WidthThenHeight},
        BoxCase{"BottomRightCornerOfBox", "80", "20", BestAt24x20, 34, 22, false, WidthThenHeight},
        BoxCase{"BestBlockItself", "80", "20", BestAt24x20, 24, 20, false, WidthThenHeight},
        // Near the top-left corner the box reaches past the grid: columns -5 ... 15, rows -1 ... 3.
        BoxCase{"CornerBoxColumn16", "80", "20", BestAt5x1, 16, 0, true, WidthOnly},
        BoxCase{"CornerBoxRow4", "80", "20", BestAt5x1, 0, 4, true, WidthThenHeight},
        BoxCase{"CornerBoxInside", "80", "20", BestAt5x1, 15, 3, false, WidthThenHeight},
        BoxCase{"CornerBoxOrigin", "80", "20", BestAt5x1, 0, 0, false, WidthThenHeight},
        // Divisions truncate: 87 / 8 = 10, 88 / 8 = 11, and -7 / 8 = 0, not -1.
        BoxCase{"Width87", "87", "20", BestAt24x20, 13, 20, true, WidthOnly},
        BoxCase{"Width88", "88", "20", BestAt24x20, 13, 20, false, WidthThenHeight},
        BoxCase{"WidthMinus7OwnColumnInside", "-7", "20", BestAt24x20, 24, 20, false,
                WidthThenHeight},
        BoxCase{"Width7NextColumnOutside", "7", "20", BestAt24x20, 25, 20, true, WidthOnly},
        BoxCase{"WidthMinus7PreviousColumnOutside", "-7", "20", BestAt24x20, 23, 20, true,
                WidthOnly},
        BoxCase{"Width7RowsStillReachTwo", "7", "20", BestAt24x20, 24, 18, false, WidthThenHeight},
        BoxCase{"Height7NextRowOutside", "80", "7", BestAt24x20, 24, 21, true, WidthThenHeight},
        BoxCase{"HeightMinus7PreviousRowOutside", "80", "-7", BestAt24x20, 24, 19, true,
                WidthThenHeight},
        BoxCase{"Height7ColumnsStillReachTen", "80", "7", BestAt24x20, 14, 20, false,
                WidthThenHeight},
        // w = -1: the two column tests together hold for every block, the best block included,
        // and the height is never needed.
        BoxCase{"WidthMinus8EveryBlock", "-8", "abc", BestAt24x20, 24, 20, true, WidthOnly},
        // h = -1: the row tests together hold for every block the column tests let through.
        BoxCase{"HeightMinus8EveryBlock", "80", "-8", BestAt24x20, 24, 20, true, WidthThenHeight}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The plate-size texts are converted when a block first beats SecondCandidate's score, once; a
// text that is never needed cannot stop the search.

struct SecondConversionCase {
    const char* name;
    std::vector<Cell> density;
    PlateCandidate best;
    const char* widthText;
    const char* heightText;
    std::optional<std::string> message;
    std::vector<std::string> converted;
    PlateCandidate second;  // when no error
};

void PrintTo(const SecondConversionCase& c, std::ostream* os) { *os << c.name; }

class SecondCandidateConversionTest : public testing::TestWithParam<SecondConversionCase> {};

TEST_P(SecondCandidateConversionTest, ConvertsWhenABlockBeatsTheScore) {
    const SecondConversionCase& c = GetParam();
    const BlockGrid density = GridWith(c.density);
    ConversionLog log;
    LazyInt PlateWidth = log.parameter(ParameterField::Edit4, c.widthText);
    LazyInt PlateHeight = log.parameter(ParameterField::Edit5, c.heightText);
    std::optional<std::string> message;
    PlateCandidate second{-1, -1, -1};
    try {
        second = ChooseSecondCandidate(density.data(), c.best, PlateWidth, PlateHeight);
    } catch (const ConversionError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(log.converted(), c.converted);
    if (!c.message) {
        EXPECT_EQ(Fields(second), Fields(c.second));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lazy, SecondCandidateConversionTest,
    testing::Values(
        SecondConversionCase{
            "NoNonZeroBlock", {}, {0, 0, 0}, "abc", "abc", std::nullopt, {}, {0, 0, 0}},
        SecondConversionCase{"BadWidthAtTheFirstNonZeroBlock",
                             {{13, 20, 3}},
                             BestAt24x20,
                             "abc",
                             "20",
                             "'abc' is not a valid integer value",
                             WidthOnly,
                             {}},
        SecondConversionCase{"BadHeightNeverNeeded",
                             {{13, 20, 3}},
                             BestAt24x20,
                             "80",
                             "abc",
                             std::nullopt,
                             WidthOnly,
                             {3, 13, 20}},
        SecondConversionCase{"BadHeightNeededAboveTheBox",
                             {{24, 17, 3}},
                             BestAt24x20,
                             "80",
                             "x",
                             "'x' is not a valid integer value",
                             WidthThenHeight,
                             {}},
        // Later blocks that beat the score reuse the converted values.
        SecondConversionCase{"EachTextConvertedOnce",
                             {{24, 10, 1}, {24, 11, 2}, {24, 17, 3}, {13, 20, 4}, {35, 21, 5}},
                             BestAt24x20,
                             "80",
                             "20",
                             std::nullopt,
                             WidthThenHeight,
                             {5, 35, 21}},
        // Equal values never beat the score, so they never ask for a text.
        SecondConversionCase{"TiesDoNotConvert",
                             {{13, 20, 3}, {25, 22, 3}, {24, 23, 3}},
                             BestAt24x20,
                             "80",
                             "abc",
                             std::nullopt,
                             WidthOnly,
                             {3, 13, 20}}),
    [](const testing::TestParamInfo<SecondConversionCase>& info) {
        return std::string(info.param.name);
    });

// ---------------------------------------------------------------------------------------------
// The whole search on edge maps made of full edge blocks.

struct SceneCase {
    const char* name;
    std::vector<std::pair<int, int>> fullBlocks;
    const char* widthText;
    const char* heightText;
    PlateCandidate best, second;
    std::vector<std::string> converted;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class CandidateSearchTest : public testing::TestWithParam<SceneCase> {};

TEST_P(CandidateSearchTest, FindsBothCandidates) {
    const SceneCase& c = GetParam();
    Pixels edges;
    for (auto [column, row] : c.fullBlocks) edges = Join({edges, FullBlock(column, row)});
    const BlockGrid density = Smoothed(CountsOf(EdgeMap(edges)));
    ConversionLog log;
    LazyInt PlateWidth = log.parameter(ParameterField::Edit4, c.widthText);
    LazyInt PlateHeight = log.parameter(ParameterField::Edit5, c.heightText);
    const PlateCandidate best = ChooseBestCandidate(density.data());
    EXPECT_EQ(Fields(best), Fields(c.best));
    EXPECT_EQ(Fields(ChooseSecondCandidate(density.data(), best, PlateWidth, PlateHeight)),
              Fields(c.second));
    EXPECT_EQ(log.converted(), c.converted);
}

INSTANTIATE_TEST_SUITE_P(
    FullEdgeBlocks, CandidateSearchTest,
    testing::Values(
        SceneCase{"NoEdgeConvertsNeither", {}, "abc", "abc", {0, 0, 0}, {0, 0, 0}, {}},
        // The best is the first cell of the plateau, not the edge block; the rest of the plateau
        // lies inside the box.
        SceneCase{"OneBlock", {{10, 10}}, "80", "20", {2, 6, 9}, {0, 0, 0}, WidthThenHeight},
        SceneCase{
            "TwoBlocks", {{10, 10}, {40, 30}}, "80", "20", {2, 6, 9}, {2, 36, 29}, WidthThenHeight},
        // Column 0 is not scanned for the best but is for the second, which may then score
        // higher than the best.
        SceneCase{"SecondAboveBest",
                  {{0, 10}, {0, 11}, {30, 30}, {31, 30}, {32, 30}},
                  "80",
                  "20",
                  {7, 28, 29},
                  {8, 0, 10},
                  WidthOnly},
        SceneCase{
            "NegativeWidthSecondIsBest", {{10, 10}}, "-8", "20", {2, 6, 9}, {2, 6, 9}, WidthOnly}),
    [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plate
