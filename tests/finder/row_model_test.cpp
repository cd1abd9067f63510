// The learned row model: a drawn plate outranks a drawn line of smaller text (a dealer's line
// just above the plate, a camera's timestamp in a corner), which the finder does see as a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "finder/plate_finder.h"
#include "synthetic_plates.h"

namespace plate::finder {
namespace {

using testing::BestBoxText;
using testing::DrawPlate;
using testing::Iou;
using testing::PlateDrawing;
using testing::ViewOf;

bool Holds(const Box& box, const cv::Rect& r) {
    const cv::Point c(r.x + r.width / 2, r.y + r.height / 2);
    return box.x0 <= c.x && c.x < box.x1 && box.y0 <= c.y && c.y < box.y1;
}

struct TextLineCase {
    const char* name;
    PlateDrawing plate;
    const char* text;
    cv::Point origin;  // the text's baseline start
    double height;     // of its capitals, in pixels
    bool light;
};

void PrintTo(const TextLineCase& c, std::ostream* out) { *out << c.name; }

class PlateAboveSmallerText : public ::testing::TestWithParam<TextLineCase> {};

TEST_P(PlateAboveSmallerText, PlateRanksFirst) {
    const TextLineCase& c = GetParam();
    cv::Mat picture = DrawPlate(c.plate);
    const int font = cv::FONT_HERSHEY_SIMPLEX;
    int baseline = 0;
    const double scale = c.height / cv::getTextSize("H", font, 1.0, 1, &baseline).height;
    const int thickness = std::max(1, int(c.height / 8));
    const cv::Size size = cv::getTextSize(c.text, font, scale, thickness, &baseline);
    const cv::Rect textBox(c.origin.x, c.origin.y - size.height, size.width, size.height);
    if (c.light)
        cv::rectangle(picture, textBox + cv::Size(8, 8) - cv::Point(4, 4), cv::Scalar(25),
                      cv::FILLED);
    cv::putText(picture, c.text, c.origin, font, scale, cv::Scalar(c.light ? 230 : 25), thickness,
                cv::LINE_AA);

    const std::vector<RowCandidate> rows = FindRowCandidates(ViewOf(picture));
    const auto plateRow = std::max_element(rows.begin(), rows.end(), [&](auto& a, auto& b) {
        return Iou(a.box, c.plate.plate) < Iou(b.box, c.plate.plate);
    });
    ASSERT_NE(plateRow, rows.end());
    ASSERT_GE(Iou(plateRow->box, c.plate.plate), 0.5) << "the plate is not a row";
    // The smaller text is a row too, else the case tests nothing.
    const bool textIsRow = std::any_of(rows.begin(), rows.end(), [&](const RowCandidate& r) {
        return Holds(r.box, textBox) && !Holds(r.box, c.plate.plate);
    });
    ASSERT_TRUE(textIsRow) << "the line of text is not a row";

    const std::vector<Box> best = FindPlates(ViewOf(picture), 2);
    ASSERT_FALSE(best.empty());
    EXPECT_GE(Iou(best.front(), c.plate.plate), 0.5) << BestBoxText(best.front());
}

INSTANTIATE_TEST_SUITE_P(
    DealerLinesAndTimestamps, PlateAboveSmallerText,
    ::testing::Values(
        // A dealer's line just above the plate, characters under half of the plate's.
        TextLineCase{"dealer_line_above",
                     {{1024, 768}, {400, 500, 260, 56}, false, "7ABC123"},
                     "SUNSET MOTORS",
                     {405, 492},
                     12,
                     false},
        // The same below the plate.
        TextLineCase{"dealer_line_below",
                     {{1024, 768}, {400, 400, 260, 56}, false, "4XYZ789"},
                     "SUNSET MOTORS",
                     {405, 480},
                     12,
                     false},
        // A camera's timestamp in the top left corner.
        TextLineCase{"timestamp",
                     {{1280, 720}, {560, 420, 220, 48}, false, "8KLM456"},
                     "2015 08 12 14 33 02",
                     {8, 24},
                     16,
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plate::finder
