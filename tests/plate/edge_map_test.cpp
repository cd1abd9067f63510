/*
 * Checks the edge map built from a normalized plane: each pixel gets a weighted sum of its
 * neighbours, and it is an edge when the square of that sum exceeds a threshold of 52000 times the
 * scale. Synthetic planes go through the EdgeMap helper, and Row turns a result row into text that
 * is compared with strings made by Columns. Neighbours outside the image add nothing, so the outer
 * rows and corners respond differently from the interior, and many expectations rest on that.
 */
#include "plate/edge_map.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>

#include "plate/errors.h"

namespace plate {
namespace {

DoublePlane PlaneOf(const std::function<double(int x, int y)>& value) {
    DoublePlane plane(PlaneSize);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) plane[PixelIndex(x, y)] = value(x, y);
    return plane;
}

DoublePlane EdgeMap(const DoublePlane& normalized, long double scale = 1.0L) {
    // Prefilled with -1.0, which is neither map value, so a pixel that BuildEdgeMap fails to write
    // shows up as '?' in Row.
    DoublePlane work(PlaneSize, -1.0);
    BuildEdgeMap(normalized.data(), EdgeThresholdFor(scale), work.data());
    return work;
}

// The edge map written as '#' (edge) and '.' (no edge) per pixel, for readable comparisons.
std::string Row(const DoublePlane& map, int y) {
    std::string row;
    for (int x = 0; x < FrameWidth; ++x) {
        const double v = map[PixelIndex(x, y)];
        row += v == EdgeValue ? '#' : v == NoEdgeValue ? '.' : '?';
    }
    return row;
}

std::string Columns(int edgeFrom, int edgeTo) {  // '#' on [edgeFrom, edgeTo], '.' elsewhere
    std::string row(FrameWidth, '.');
    for (int x = edgeFrom; x <= edgeTo; ++x) row[x] = '#';
    return row;
}

// The range from 1 to 0 is empty, so the loop in Columns marks nothing.
const std::string NoEdges = Columns(1, 0);
const std::string AllEdges = Columns(0, FrameWidth - 1);

// The kernel is stored column by column: dx picks the group of three and dy the place within it,
// so (0, 1) is at index 5.
TEST(EdgeKernel, WeightsTheRowBelowMinusTheRowAbove) {
    const struct {
        int dx, dy, weight;
    } cases[] = {{-1, -1, -1}, {0, -1, -2}, {1, -1, -1}, {-1, 0, 0}, {0, 0, 0},
                 {1, 0, 0},    {-1, 1, 1},  {0, 1, 2},   {1, 1, 1}};
    for (const auto& c : cases) EXPECT_EQ(EdgeKernel[3 * (c.dx + 1) + (c.dy + 1)], c.weight);
}

// Inside a flat plane the rows above and below cancel. The first and last rows have only one of
// them, giving a sum of 4v in magnitude, or 3v at the corners where a column is missing too. Hence
// 58 marks all but the corners (232 and 174), and 77 marks the corners as well (231).
TEST(EdgeMap, FlatPlaneHasEdgesOnlyInTheOuterRowsFromTheirThresholds) {
    const struct {
        double v;
        std::string outerRows;
    } cases[] = {
        {57, NoEdges},                     // 228^2 = 51984
        {58, Columns(1, FrameWidth - 2)},  // 232^2 = 53824, ends 174^2
        {76, Columns(1, FrameWidth - 2)},  // ends 228^2
        {77, AllEdges},                    // ends 231^2 = 53361
    };
    for (const auto& c : cases) {
        const DoublePlane map = EdgeMap(DoublePlane(PlaneSize, c.v));
        EXPECT_EQ(Row(map, 0), c.outerRows) << c.v;
        EXPECT_EQ(Row(map, FrameHeight - 1), c.outerRows) << c.v;
        for (int y = 1; y < FrameHeight - 1; ++y)
            ASSERT_EQ(Row(map, y), NoEdges) << c.v << ' ' << y;
    }
}

// Rows 99 and 100 each have 0 above and 100 below, for a sum of 400, or 300 in the border columns;
// 300^2 = 90000 is still an edge. The last row sees only the 100s above it, so its sum is
// negative, but squaring drops the sign.
TEST(EdgeMap, HorizontalStepGivesEdgesOnBothSidesAndAtTheBottom) {
    const DoublePlane normalized = PlaneOf([](int, int y) { return y < 100 ? 0.0 : 100.0; });
    EXPECT_EQ(EdgeSumAt(normalized.data(), 50, 99), 400.0);
    EXPECT_EQ(EdgeSumAt(normalized.data(), 0, 100), 300.0);
    EXPECT_EQ(EdgeSumAt(normalized.data(), 383, 287), -300.0);
    const DoublePlane map = EdgeMap(normalized);
    for (int y = 0; y < FrameHeight; ++y) {
        const bool edgeRow = y == 99 || y == 100 || y == FrameHeight - 1;
        ASSERT_EQ(Row(map, y), edgeRow ? AllEdges : NoEdges) << y;
    }
}

TEST(EdgeMap, VerticalStepGivesNoResponseInsideTheImage) {
    const DoublePlane normalized = PlaneOf([](int x, int) { return x < 100 ? 0.0 : 100.0; });
    // Of the three neighbours in row 1, only the one at x = 100 is nonzero, with weight 1; 100^2
    // is below 52000. One column further the weights 2 and 1 apply, and 300^2 passes.
    EXPECT_EQ(EdgeSumAt(normalized.data(), 99, 0), 100.0);
    EXPECT_EQ(EdgeSumAt(normalized.data(), 100, 0), 300.0);
    EXPECT_EQ(EdgeSumAt(normalized.data(), 383, 287), -300.0);
    const DoublePlane map = EdgeMap(normalized);
    for (int y = 0; y < FrameHeight; ++y) {
        const bool outer = y == 0 || y == FrameHeight - 1;
        ASSERT_EQ(Row(map, y), outer ? Columns(100, FrameWidth - 1) : NoEdges) << y;
    }
}

TEST(EdgeMap, TheThresholdItselfIsNotAnEdge) {
    // 52000 x 130 = 2600^2 exactly; a flat 650 gives EdgeSum 4 x 650 = 2600 in row 0.
    EXPECT_EQ(Row(EdgeMap(DoublePlane(PlaneSize, 650.0), 130), 0), NoEdges);
    // The sum is now 2600.0004, just past the limit, while the corners reach only about 1950 and
    // stay free of edges.
    EXPECT_EQ(Row(EdgeMap(DoublePlane(PlaneSize, 650.0001), 130), 0), Columns(1, FrameWidth - 2));
    // Scale 0: a zero sum stays free of edges, any other sum is an edge.
    const DoublePlane zeroScale = EdgeMap(DoublePlane(PlaneSize, 0.25), 0);
    EXPECT_EQ(Row(zeroScale, 0), AllEdges);
    EXPECT_EQ(Row(zeroScale, 1), NoEdges);
    // A negative scale makes every pixel an edge, flat or not.
    const DoublePlane negative = EdgeMap(DoublePlane(PlaneSize, 0.0), -0.5);
    for (int y = 0; y < FrameHeight; ++y) ASSERT_EQ(Row(negative, y), AllEdges) << y;
}

TEST(EdgeMap, ZerosBelowTheProcessedAreaAreReadLikeAnyOtherValue) {
    // Rows 245 and below hold 0.0 after the normalization; row 244's sum is the negated 1-2-1 sum
    // of row 243 alone, and row 245 that of row 244.
    const DoublePlane normalized = PlaneOf([](int, int y) { return y < 245 ? 60.0 : 0.0; });
    const DoublePlane map = EdgeMap(normalized);
    EXPECT_EQ(EdgeSumAt(normalized.data(), 10, 244), -240.0);
    EXPECT_EQ(EdgeSumAt(normalized.data(), 10, 245), -240.0);
    EXPECT_EQ(Row(map, 243), NoEdges);
    // 240^2 = 57600 is an edge, but the border columns reach only 180^2 = 32400, so they stay out.
    EXPECT_EQ(Row(map, 244), Columns(1, FrameWidth - 2));
    EXPECT_EQ(Row(map, 245), Columns(1, FrameWidth - 2));
    for (int y = 246; y < FrameHeight; ++y) ASSERT_EQ(Row(map, y), NoEdges) << y;
}

TEST(EdgeMap, OverflowOfTheSumOrTheThresholdStopsWithTheOverflowError) {
    // In row 0 the sum would be 4 x DBL_MAX / 2, twice what a double can hold.
    EXPECT_THROW(EdgeMap(DoublePlane(PlaneSize, DBL_MAX / 2)), OverflowError);
    // Multiplying by 52000 gives 5.2e4934, beyond even the extended-precision range.
    EXPECT_THROW(EdgeThresholdFor(1e4930L), OverflowError);
    EXPECT_EQ(EdgeThresholdFor(1.0L), 52000.0L);
}

}  // namespace
}  // namespace plate
