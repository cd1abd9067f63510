#include "finder/plate_ground.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plate::finder {

namespace {

// A line is the plate's ground when at least this share of its pixels is on the ground's side.
constexpr double GroundShare = 0.7;

struct Ground {
    int threshold = 0;   // halfway between ink and ground
    bool light = false;  // the ground is lighter than the ink
    bool Holds(std::uint8_t pixel) const { return light ? pixel > threshold : pixel < threshold; }
};

// How many lines from `first` on, `step` apart, are mostly ground; each line `length` pixels from
// its start, `along` apart; at most `most` lines.
int GroundLines(const Ground& ground, const std::uint8_t* first, std::ptrdiff_t step,
                std::ptrdiff_t along, int length, int most) {
    const int needed = int(std::ceil(GroundShare * length));
    int lines = 0;
    for (const std::uint8_t* line = first; lines < most; line += step, ++lines) {
        int count = 0;
        for (int i = 0; i < length; ++i) count += ground.Holds(line[i * along]);
        if (count < needed) break;
    }
    return lines;
}

}  // namespace

PlateMargins MeasureMargins(const CharacterRow& row, const PyramidLevel& level) {
    const double h = row.height;
    PlateMargins least{LeastSideMargin * h, LeastVerticalMargin * h, LeastSideMargin * h,
                       LeastVerticalMargin * h};
    const int shift = row.level;
    const cv::Mat& gray = level.gray;
    const cv::Mat& ink = row.light ? level.masks.light : level.masks.dark;
    const int x0 = std::max(0, row.x0 >> shift), y0 = std::max(0, row.y0 >> shift);
    const int x1 = std::min(gray.cols, (row.x1 + (1 << shift) - 1) >> shift);
    const int y1 = std::min(gray.rows, (row.y1 + (1 << shift) - 1) >> shift);
    if (x1 <= x0 || y1 <= y0) return least;
    const cv::Rect box(x0, y0, x1 - x0, y1 - y0);
    const cv::Scalar inkMean = cv::mean(gray(box), ink(box));
    const int inkCount = cv::countNonZero(ink(box));
    if (inkCount == 0 || inkCount == box.area()) return least;
    const double total = cv::sum(gray(box))[0];
    const double groundMean = (total - inkMean[0] * inkCount) / double(box.area() - inkCount);
    Ground ground;
    ground.light = groundMean > inkMean[0];
    ground.threshold = int(std::lround(0.5 * (groundMean + inkMean[0])));

    const double levelHeight = h / (1 << shift);
    const int mostUp = std::min(y0, int(std::ceil(MostVerticalMargin * levelHeight)));
    const int mostDown = std::min(gray.rows - y1, int(std::ceil(MostVerticalMargin * levelHeight)));
    const int mostLeft = std::min(x0, int(std::ceil(MostSideMargin * levelHeight)));
    const int mostRight = std::min(gray.cols - x1, int(std::ceil(MostSideMargin * levelHeight)));
    const std::ptrdiff_t stride = std::ptrdiff_t(gray.step[0]);
    const int up =
        mostUp > 0 ? GroundLines(ground, gray.ptr(y0 - 1, x0), -stride, 1, box.width, mostUp) : 0;
    const int down =
        mostDown > 0 ? GroundLines(ground, gray.ptr(y1, x0), stride, 1, box.width, mostDown) : 0;
    const int left =
        mostLeft > 0 ? GroundLines(ground, gray.ptr(y0, x0 - 1), -1, stride, box.height, mostLeft)
                     : 0;
    const int right =
        mostRight > 0 ? GroundLines(ground, gray.ptr(y0, x1), 1, stride, box.height, mostRight) : 0;
    const double scale = double(1 << shift);
    // The box's edges on the level are whole level pixels around the row's own.
    PlateMargins m;
    m.top = std::clamp(up * scale + (row.y0 - y0 * scale), least.top, MostVerticalMargin * h);
    m.bottom =
        std::clamp(down * scale + (y1 * scale - row.y1), least.bottom, MostVerticalMargin * h);
    m.left = std::clamp(left * scale + (row.x0 - x0 * scale), least.left, MostSideMargin * h);
    m.right = std::clamp(right * scale + (x1 * scale - row.x1), least.right, MostSideMargin * h);
    return m;
}

}  // namespace plate::finder
