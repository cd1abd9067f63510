// The run-based component measurement against OpenCV's own labelling, on masks where the two
// could part: diagonal contacts, U shapes whose arms join below, spirals, and random noise.
#include "finder/components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <random>
#include <tuple>
#include <vector>

namespace plate::finder {
namespace {

using Extent = std::tuple<int, int, int, int, int>;  // x0, y0, x1, y1, area

std::vector<Extent> ByOpenCv(const cv::Mat& mask) {
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    std::vector<Extent> extents;
    for (int i = 1; i < count; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        extents.emplace_back(x, y, x + stats.at<int>(i, cv::CC_STAT_WIDTH),
                             y + stats.at<int>(i, cv::CC_STAT_HEIGHT),
                             stats.at<int>(i, cv::CC_STAT_AREA));
    }
    std::sort(extents.begin(), extents.end());
    return extents;
}

Extent ExtentOf(const ComponentExtent& c) { return {c.x0, c.y0, c.x1, c.y1, c.area}; }

std::vector<Extent> ByRuns(const cv::Mat& mask, ComponentScratch& scratch) {
    std::vector<ComponentExtent> components;
    FindComponents(mask, 1 << 20, scratch, components);
    std::vector<Extent> extents;
    for (const ComponentExtent& c : components) extents.push_back(ExtentOf(c));
    std::sort(extents.begin(), extents.end());
    return extents;
}

cv::Mat FromRows(const std::vector<std::string>& rows) {
    cv::Mat mask(int(rows.size()), int(rows[0].size()), CV_8UC1);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            mask.at<std::uint8_t>(y, x) = rows[y][x] == '#' ? 255 : 0;
    return mask;
}

TEST(Components, DrawnShapesMatchOpenCv) {
    const std::vector<std::vector<std::string>> shapes = {
        {"#.#.#", ".#.#.", "#.#.#"},           // all joined at corners
        {"#...#", "#...#", "#...#", "#####"},  // a U: arms joined on the last row
        {"#.#.#.#", "#.#.#.#", "#######"},     // a comb: three joins on one row
        {"#######", "......#", "#####.#", "#...#.#", "#.###.#", "#.....#", "#######"},  // spiral
        {"##..##", "..##..", "##..##"},  // runs touching two runs above
        {"........", "........"},        // empty
        {"########", "########"},        // full
        {"#", "#", "."},                 // one column
        {"..........#"},                 // one row, last pixel
    };
    ComponentScratch scratch;
    for (const std::vector<std::string>& shape : shapes) {
        const cv::Mat mask = FromRows(shape);
        EXPECT_EQ(ByRuns(mask, scratch), ByOpenCv(mask)) << shape[0];
    }
}

TEST(Components, RandomMasksMatchOpenCv) {
    std::mt19937 random(12345);
    ComponentScratch scratch;  // reused, as the finder does
    for (int trial = 0; trial < 60; ++trial) {
        const int width = 1 + int(random() % 200), height = 1 + int(random() % 61);
        const double density = 0.05 + 0.1 * (trial % 8);
        cv::Mat mask(height, width, CV_8UC1);
        std::bernoulli_distribution ink(density);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) mask.at<std::uint8_t>(y, x) = ink(random) ? 255 : 0;
        EXPECT_EQ(ByRuns(mask, scratch), ByOpenCv(mask))
            << width << " x " << height << " density " << density;
    }
}

TEST(Components, RunsLongerThanTheLimitAreLeftOut) {
    // Three strokes standing on a bar, as characters touching a plate's frame: one component
    // with the bar, three without it. A run of exactly the limit stays.
    const cv::Mat mask = FromRows({
        "..#...#..#..",
        "..#...#..#..",
        "############",
        ".....####...",
    });
    ComponentScratch scratch;
    std::vector<ComponentExtent> components;
    FindComponents(mask, 12, scratch, components);
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].area, 22);
    FindComponents(mask, 11, scratch, components);
    ASSERT_EQ(components.size(), 4u);
    EXPECT_EQ(ExtentOf(components[0]), Extent(2, 0, 3, 2, 2));
    EXPECT_EQ(ExtentOf(components[3]), Extent(5, 3, 9, 4, 4));
}

TEST(Components, OrderedByFirstPixelAndReadsOnlyTheView) {
    cv::Mat whole = FromRows({
        "#.....##",
        "#..##...",
        "####.#..",
    });
    // A view that leaves the first column out: the rows' stride is wider than the view.
    const cv::Mat view = whole(cv::Rect(1, 0, 7, 3));
    ComponentScratch scratch;
    std::vector<ComponentExtent> components;
    FindComponents(view, 1 << 20, scratch, components);
    // The pair at the top right comes first, then the "##" of row 1, which joins the bottom row
    // and, at a corner, the lone pixel beside it. The left column, outside the view, would join
    // them all.
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(ExtentOf(components[0]), Extent(5, 0, 7, 1, 2));
    EXPECT_EQ(ExtentOf(components[1]), Extent(0, 1, 5, 3, 6));
}

}  // namespace
}  // namespace plate::finder
